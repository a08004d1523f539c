// What lasts of the page in the browser: C: and the printer's files, and the journals of the
// sessions, in IndexedDB. Only what changed is written, under a lock the tabs of the site
// share, after reading what other tabs stored, so that a save in one tab never removes a
// picture another tab saved; the later of two saves of one name is kept whole. A journal is
// stored as it grows, a piece at a time. Without IndexedDB the page runs on with all of it
// in its memory.
var MalerikStorage = (function () {
  'use strict';
  var DB = 'malerik', VERSION = 2;
  var db = null;
  var known = {};      // path -> the time of the version this tab has stored or read
  var journalSent = {};  // journal name -> bytes of it stored
  var journalPieces = {};  // journal name -> pieces stored
  var broadcast = typeof BroadcastChannel === 'function' ? new BroadcastChannel('malerik') : null;

  function request(r) {
    return new Promise(function (resolve, reject) {
      r.onsuccess = function () { resolve(r.result); };
      r.onerror = function () { reject(r.error); };
    });
  }
  function done(tx) {
    return new Promise(function (resolve, reject) {
      tx.oncomplete = resolve;
      tx.onerror = tx.onabort = function () { reject(tx.error); };
    });
  }
  // One tab at a time writes; a browser without locks lets each write alone.
  function locked(name, body) {
    if (navigator.locks && navigator.locks.request) {
      return navigator.locks.request(name, body).catch(function (e) {
        // (Locks refused, as where site data is blocked: the write goes alone.)
        if (e && e.name === 'SecurityError') return body();
        throw e;
      });
    }
    return body();
  }

  function open() {
    if (typeof indexedDB === 'undefined' || !indexedDB) return Promise.reject(new Error('no IndexedDB'));
    var r;
    try {
      r = indexedDB.open(DB, VERSION);
    } catch (e) {
      return Promise.reject(e);
    }
    r.onupgradeneeded = function (e) {
      var d = r.result;
      if (e.oldVersion < 1) {
        d.createObjectStore('meta');     // path -> time
        d.createObjectStore('files');    // path -> bytes
        d.createObjectStore('journal');  // [name, piece] -> bytes
      }
      // journal name -> {changed: when it last grew, picture: a small PNG of its screen}
      if (e.oldVersion < 2) d.createObjectStore('thumbs');
    };
    // A tab of an older version that holds the store open keeps it from changing: this one
    // then goes on with its files in memory rather than wait (the page would not start).
    return new Promise(function (resolve, reject) {
      r.onblocked = function () { reject(new Error('blocked by an older tab')); };
      request(r).then(function (d) {
        d.onversionchange = function () { d.close(); };
        resolve(d);
      }, reject);
    });
  }

  // Pictures an earlier version kept in Emscripten's own store, taken over once.
  function oldPictures() {
    return new Promise(function (resolve) {
      var r;
      try { r = indexedDB.open('/persist'); } catch (e) { resolve([]); return; }
      r.onupgradeneeded = function () { r.transaction.abort(); };
      r.onerror = function () { resolve([]); };
      r.onsuccess = function () {
        var old = r.result;
        if (!old.objectStoreNames.contains('FILE_DATA')) { old.close(); resolve([]); return; }
        var out = [], tx = old.transaction('FILE_DATA', 'readonly');
        tx.objectStore('FILE_DATA').openCursor().onsuccess = function (e) {
          var c = e.target.result;
          if (!c) return;
          if (c.value && c.value.contents && /^\/persist\/(c|printer)\//.test(c.key)) {
            out.push({ path: c.key.slice('/persist/'.length), data: new Uint8Array(c.value.contents),
              time: +c.value.timestamp || Date.now() });
          }
          c.continue();
        };
        tx.oncomplete = function () { old.close(); resolve(out); };
        tx.onerror = function () { old.close(); resolve([]); };
      };
    });
  }

  function write(fs, root, path, data, time) {
    var full = root + '/' + path, dir = full.slice(0, full.lastIndexOf('/'));
    fs.mkdirTree(dir);
    fs.writeFile(full, data);
    fs.utime(full, time, time);
  }

  // Files under root/c and root/printer, with their times; hidden ones (a save's temporary)
  // left out.
  function localFiles(fs, root) {
    var out = {};
    ['c', 'printer'].forEach(function (dir) {
      var d = root + '/' + dir;
      var names;
      try { names = fs.readdir(d); } catch (e) { return; }
      names.forEach(function (n) {
        if (n.charAt(0) === '.') return;
        var st = fs.stat(d + '/' + n);
        if (fs.isFile(st.mode)) out[dir + '/' + n] = st.mtime.getTime();
      });
    });
    return out;
  }

  // What other tabs stored that this one has not, or has older, into this tab's files.
  function pull(fs, root) {
    var tx = db.transaction(['meta', 'files'], 'readonly');
    var meta = tx.objectStore('meta'), files = tx.objectStore('files');
    return Promise.all([request(meta.getAllKeys()), request(meta.getAll())]).then(function (r) {
      var local = localFiles(fs, root), wanted = [];
      r[0].forEach(function (path, i) {
        var time = r[1][i];
        if ((known[path] || 0) >= time) return;
        if (local[path] !== undefined && local[path] > time && local[path] !== known[path]) return;  // ours is newer
        wanted.push([path, time]);
      });
      return Promise.all(wanted.map(function (w) {
        return request(files.get(w[0])).then(function (data) {
          if (data) write(fs, root, w[0], data, w[1]);
          known[w[0]] = w[1];
        });
      })).then(function () { return wanted.length; });
    });
  }

  return {
    available: false,

    // Before the program starts: this site's files into root (C: and the printer), the
    // journals into journalDir, but those of sessions that run in another tab.
    load: function (fs, root, journalDir) {
      var self = this;
      return open().then(function (d) {
        db = d;
        self.available = true;
        return request(db.transaction('meta', 'readonly').objectStore('meta').count());
      }).then(function (count) {
        if (count > 0) return null;
        return oldPictures().then(function (old) {
          if (!old.length) return null;
          var tx = db.transaction(['meta', 'files'], 'readwrite');
          old.forEach(function (f) {
            tx.objectStore('meta').put(f.time, f.path);
            tx.objectStore('files').put(f.data, f.path);
          });
          return done(tx);
        });
      }).then(function () {
        return pull(fs, root);
      }).then(function () {
        return self.live();
      }).then(function (live) {
        var tx = db.transaction('journal', 'readonly');
        return Promise.all([request(tx.objectStore('journal').getAllKeys()), request(tx.objectStore('journal').getAll())])
          .then(function (r) {
            var pieces = {};
            r[0].forEach(function (key, i) {
              if (live.indexOf(key[0]) >= 0) return;
              (pieces[key[0]] = pieces[key[0]] || [])[key[1]] = r[1][i];
            });
            fs.mkdirTree(journalDir);
            return Promise.all([request(db.transaction('thumbs', 'readonly').objectStore('thumbs').getAllKeys()),
              request(db.transaction('thumbs', 'readonly').objectStore('thumbs').getAll())]).then(function (t) {
              var changed = {};
              t[0].forEach(function (k, i) { if (t[1][i] && t[1][i].changed) changed[k] = t[1][i].changed; });
              return changed;
            }, function () { return {}; }).then(function (changed) {
            Object.keys(pieces).forEach(function (name) {
              var parts = pieces[name].filter(Boolean), size = 0, at = 0;
              parts.forEach(function (p) { size += p.length; });
              var all = new Uint8Array(size);
              parts.forEach(function (p) { all.set(p, at); at += p.length; });
              fs.writeFile(journalDir + '/' + name, all);
              // When it last grew, which is what "Genoptag" orders the sessions by.
              if (changed[name]) fs.utime(journalDir + '/' + name, changed[name], changed[name]);
              journalSent[name] = size;
              journalPieces[name] = pieces[name].length;
            });
            });
          });
      }).catch(function (e) {
        self.available = false;
        db = null;
        throw e;
      });
    },

    // The journals of sessions running in other tabs.
    live: function () {
      if (!navigator.locks || !navigator.locks.query) return Promise.resolve([]);
      return navigator.locks.query().then(function (state) {
        return (state.held || []).map(function (l) { return l.name; })
          .filter(function (n) { return n.indexOf('malerik-session:') === 0; })
          .map(function (n) { return n.slice('malerik-session:'.length); });
      }, function () { return []; });
    },

    // This tab's session runs: its journal is kept from the others' resume and pruning.
    hold: function (journalName) {
      if (!journalName || !navigator.locks || !navigator.locks.request) return;
      navigator.locks.request('malerik-session:' + journalName, function () { return new Promise(function () {}); })
        .catch(function () {});
    },

    // What changed in this tab's files since they were last stored goes to the browser, after
    // what other tabs stored has come in. The promise ends when it is stored.
    store: function (fs, root) {
      if (!db) return Promise.resolve();
      return locked('malerik-files', function () {
        return pull(fs, root).then(function () {
          var local = localFiles(fs, root), changed = [];
          Object.keys(local).forEach(function (path) {
            if (known[path] !== local[path]) changed.push(path);
          });
          if (!changed.length) return null;
          var tx = db.transaction(['meta', 'files'], 'readwrite');
          changed.forEach(function (path) {
            tx.objectStore('files').put(fs.readFile(root + '/' + path), path);
            tx.objectStore('meta').put(local[path], path);
          });
          return done(tx).then(function () {
            changed.forEach(function (path) { known[path] = local[path]; });
            if (broadcast) broadcast.postMessage('stored');
          });
        });
      });
    },

    // Files other tabs stored since, into this tab's (when another tab says it stored).
    refresh: function (fs, root) {
      return db ? pull(fs, root) : Promise.resolve(0);
    },
    onOtherTab: function (callback) {
      if (broadcast) broadcast.onmessage = callback;
    },

    // A small picture of a session's screen beside its journal, and when it last changed.
    storeThumb: function (journalName, blob) {
      if (!db) return Promise.resolve();
      var tx = db.transaction('thumbs', 'readwrite');
      tx.objectStore('thumbs').put({ changed: Date.now(), picture: blob }, journalName);
      return done(tx);
    },
    // Every session's small picture: journal name -> blob.
    thumbs: function () {
      if (!db) return Promise.resolve({});
      var store = db.transaction('thumbs', 'readonly').objectStore('thumbs');
      return Promise.all([request(store.getAllKeys()), request(store.getAll())]).then(function (r) {
        var out = {};
        r[0].forEach(function (k, i) { if (r[1][i] && r[1][i].picture) out[k] = r[1][i].picture; });
        return out;
      }, function () { return {}; });
    },

    // The journals as they grew since the last call, as new pieces; journals the program
    // removed (it keeps the last ten) removed too, but those of running sessions.
    storeJournals: function (fs, journalDir) {
      if (!db) return Promise.resolve();
      return this.live().then(function (live) {
        var names;
        try {
          names = fs.readdir(journalDir).filter(function (n) { return /^session-.*\.txt(\.open-\d+\.tgn)?$/.test(n); });
        } catch (e) {
          return null;
        }
        var grown = names.filter(function (name) {
          return fs.stat(journalDir + '/' + name).size > (journalSent[name] || 0);
        });
        var gone = Object.keys(journalSent).filter(function (name) {
          return names.indexOf(name) < 0 && live.indexOf(name) < 0;
        });
        if (!grown.length && !gone.length) return null;
        var tx = db.transaction(['journal', 'thumbs'], 'readwrite'), store = tx.objectStore('journal');
        grown.forEach(function (name) {
          var all = fs.readFile(journalDir + '/' + name), sent = journalSent[name] || 0, n = journalPieces[name] || 0;
          store.put(all.slice(sent), [name, n]);
          journalSent[name] = all.length;
          journalPieces[name] = n + 1;
        });
        gone.forEach(function (name) {
          store.delete(IDBKeyRange.bound([name, 0], [name, Infinity]));
          tx.objectStore('thumbs').delete(name);
          delete journalSent[name];
          delete journalPieces[name];
        });
        return done(tx);
      });
    },
  };
})();
