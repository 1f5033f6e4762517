// What the engine's module imports from its host (engine.mjs gives it).
mergeInto(LibraryManager.library, {
  tavrel_engine_progress: function (pass, done, total) {},
});
