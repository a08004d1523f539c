// The worker's side of the page's time-lapse: the files come in a message, the GIF goes back.
// (Run before the program's code in the worker.)
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  'use strict';
  var ready = new Promise(function (resolve) { Module.onRuntimeInitialized = resolve; });
  Module.print = function () {};
  Module.printErr = function () {};
  onmessage = function (e) {
    var job = e.data;
    ready.then(function () {
      ['/s', '/c'].forEach(function (d) { try { FS.mkdir(d); } catch (x) { /* there already */ } });
      job.files.forEach(function (f) { FS.writeFile('/s/' + f.name, f.bytes); });
      job.pictures.forEach(function (f) { FS.writeFile('/c/' + f.name, f.bytes); });
      var error = ccall('malerik_make_timelapse', 'string', ['string', 'string', 'string', 'number', 'number'],
        ['/s/' + job.journal, '/c', '/out.gif', job.seconds, job.fps]);
      if (error) {
        postMessage({ error: error });
        return;
      }
      var gif = FS.readFile('/out.gif');
      postMessage({ gif: gif }, [gif.buffer]);
    }).catch(function (x) {
      postMessage({ error: String(x) });
    });
  };
})();
