// Sharing a drawing from the page: the Canvas to and from the clipboard, and the time-lapse
// of the session made in a worker of its own. page.js hands over what it needs.
// (Run before the program's code, as page.js is.)
var MalerikShare = function (page) {
  'use strict';
  var call = page.call, status = page.status, blobOf = page.blobOf, download = page.download, stamp = page.stamp;
  var sizes = page.sizes, dirs = page.dirs;

  // The Canvas onto the clipboard as a PNG, and a picture from it onto the Canvas (one undo
  // step, kept in the journal as an opened picture is).
  function copyCanvas() {
    var ptr = page.running() ? call('malerik_canvas_rgba', false) : 0;
    if (!ptr) return;
    if (!navigator.clipboard || !navigator.clipboard.write || !window.ClipboardItem) {
      status('Denne browser kan ikke lægge billeder på udklipsholderen.');
      return;
    }
    // (The item takes the PNG still being made: the write must start within the key press.)
    var png = blobOf(ptr, sizes.canvasWidth, sizes.canvasHeight);
    navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]).then(function () {
      status('Lærredet er kopieret til udklipsholderen.');
    }, function (e) {
      status('Udklipsholderen kan ikke nås' + (e && e.name === 'NotAllowedError' ? ': browseren tillader det ikke.' : '.'));
    });
  }
  function said(text) { return { said: text }; }
  function paste() {
    if (!page.running()) return;
    if (!navigator.clipboard || !navigator.clipboard.read) {
      status('Denne browser giver ikke siden billeder fra udklipsholderen.');
      return;
    }
    navigator.clipboard.read().then(function (items) {
      if (!items.length) throw said('Udklipsholderen er tom.');
      var item = items.filter(function (i) { return i.types.indexOf('image/png') >= 0; })[0];
      if (!item) throw said('Der er intet billede på udklipsholderen.');
      return item.getType('image/png');
    }).then(function (blob) {
      return createImageBitmap(blob).catch(function () { throw said('Billedet på udklipsholderen kan ikke læses.'); });
    }).then(function (image) {
      if (image.width > sizes.maxSide || image.height > sizes.maxSide) {
        throw said('Billedet på udklipsholderen er ' + image.width + ' × ' + image.height + ' punkter; højst ' +
          sizes.maxSide + ' × ' + sizes.maxSide + '.');
      }
      var answer = page.callWithPixels(image, 'malerik_paste_image', []);
      if (answer) throw said(answer.slice(1));
      status('Billedet fra udklipsholderen er sat ind (Ctrl+Z tager det væk igen).');
    }).catch(function (e) {
      status(e && e.said ? e.said : e && e.name === 'NotAllowedError'
        ? 'Siden må ikke læse udklipsholderen: tillad det i browseren.' : 'Udklipsholderen kan ikke læses.');
    });
  }

  // "Tidsforløb": this session's journal replayed into a GIF in a worker of its own, with the
  // pictures of C: and those the journal kept, while the program goes on.
  var worker = null;
  function timelapse() {
    var journal = page.running() ? call('malerik_journal_name', true) : '';
    if (!journal) {
      status('Denne session har ingen journal at lave et tidsforløb af.');
      return;
    }
    if (worker) return;
    call('malerik_flush_journal', false);
    var read = function (dir) {
      return function (n) { return { name: n, bytes: FS.readFile(dir + '/' + n) }; };
    };
    var files = FS.readdir(dirs.journals).filter(function (n) {
      return n === journal || n.indexOf(journal + '.open-') === 0;
    }).map(read(dirs.journals));
    var pictures = FS.readdir(dirs.driveC).filter(function (n) {
      return /\.tgn$/i.test(n) && FS.isFile(FS.stat(dirs.driveC + '/' + n).mode);
    }).map(read(dirs.driveC));
    worker = new Worker('timelapse.js');
    document.getElementById('timelapse').disabled = true;
    status('Tidsforløbet laves…');
    var done = function () {
      worker.terminate();
      worker = null;
      document.getElementById('timelapse').disabled = false;
    };
    worker.onmessage = function (e) {
      var m = e.data;
      if (m.progress !== undefined) {
        status('Tidsforløbet laves… ' + Math.round(m.progress * 100) + ' %');
      } else if (m.note !== undefined) {
        console.warn(m.note);
      } else if (m.error !== undefined) {
        done();
        status('Tidsforløbet kunne ikke laves (' + m.error + ').');
      } else {
        done();
        window.malerikTimelapse = m.gif;
        download(new Blob([m.gif], { type: 'image/gif' }), 'malerik-tidsforloeb-' + stamp() + '.gif');
        status('Tidsforløbet er hentet som GIF.');
      }
    };
    worker.onerror = function (e) {
      e.preventDefault();
      done();
      status('Tidsforløbet kunne ikke laves (' + (e.message || 'fejl i baggrunden') + ').');
    };
    worker.postMessage({ journal: journal, files: files, pictures: pictures, seconds: 10, fps: 10 });
  }

  return { copy: copyCanvas, paste: paste, timelapse: timelapse };
};
