// Before the game's main runs: mount the data folder on the browser's
// IndexedDB and load what the last visit kept there, so the store and the
// device id are back before the game reads them.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('mc-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Store: cannot read IndexedDB (' + err + '); the game starts from an empty store');
    removeRunDependency('mc-data');
  });
});
