// The names the page (packaging/web/index.html, its service worker sw.js),
// the program in it and the browser's tests share, each written here once.
// The program's JavaScript (the .js files beside this one) takes them from
// kelumoContract below; its C++ names only what it registers with embind;
// the page, the worker and the tests are checked against this table
// (tests/web/contract.py), which is every name of the page that starts
// with "kelumo".
//
//   name                        what                                  made by   read by
//   kelumoTimes                 window: when each step of the load    page      program, tests
//                               came (performance.now()), by marks
//                               below; the program reads splashSeen;
//                               splashOver: its splash's time up, it
//                               had shown the next screen
//   kelumoInstance              window: the program's module, once    page      tests
//                               it runs
//   kelumoMemory                window: the program's memory          page      tests
//   kelumoProblem               window: the problem the page shows    page      tests
//                               (its template's id)
//   kelumoWorker                window: the service worker's          page      whoever looks
//                               registration, or why there is none
//   kelumoPlaceSplash           window: places the splash again       page      page
//   kelumoWatched               a WebGL context whose first clear     page      page
//                               the page marks
//   kelumo-drawn                event on document: the first frame    program   page
//                               is on the screen
//   kelumo-splash-over          event on document: the splash's time  program   page
//                               was up, the next screen is shown
//   kelumo-ended                event on document: the last screen    program   page
//                               has closed
//   kelumoScreens               the instance's function: the visible  program   tests
//                               screens and controls, as JSON
//   kelumoFieldText             the instance's functions from the     program   program
//   kelumoMirrorPress           program's JavaScript to its C++
//   kelumoMirrorFocus
//   kelumo-field                id: the page's text field             program   tests
//   kelumo-mirror               id: the mirror of the screens         program   program
//   kelumo-said-{n}             ids: the mirror's two live regions    program   program
//   kelumo-{Screen}             id: a screen's node in the mirror     program   tests
//   kelumo-{Screen}-{Control}   id: a control's node in the mirror    program   tests
//   kelumo-{worker}             the cache of one version's files      worker    tests
//   kelumoTyping                window: the figures' probe of typing  tests     tests
//
// {Screen} and {Control} are object names (Form5, Label2), {n} a number,
// {worker} the worker's file name without ".js" (sw.HASH).
/* global kelumoContract */
mergeInto(LibraryManager.library, {
    $kelumoContract: Object.freeze({
        times: "kelumoTimes",
        marks: Object.freeze(["start", "splashSeen", "downloaded", "compiled", "firstFrame", "drawn", "running",
                              "splashOver", "ended"]),
        splashSeen: "splashSeen",
        instance: "kelumoInstance",
        memory: "kelumoMemory",
        problem: "kelumoProblem",
        worker: "kelumoWorker",
        placeSplash: "kelumoPlaceSplash",
        watched: "kelumoWatched",
        drawn: "kelumo-drawn",
        splashOver: "kelumo-splash-over",
        ended: "kelumo-ended",
        screens: "kelumoScreens",
        fieldText: "kelumoFieldText",
        mirrorPress: "kelumoMirrorPress",
        mirrorFocus: "kelumoMirrorFocus",
        field: "kelumo-field",
        mirror: "kelumo-mirror",
        said: "kelumo-said-{n}",
        screenNode: "kelumo-{Screen}",
        controlNode: "kelumo-{Screen}-{Control}",
        kept: "kelumo-{worker}",
        typing: "kelumoTyping",
    }),
    $kelumoContract__postset: "Object.freeze(kelumoContract); Object.freeze(kelumoContract.marks);",

    // A name of the table with its parts filled in: kelumoNamed(kelumoContract.said, { n: 0 }).
    $kelumoNamed: function kelumoNamed(name, parts) {
        return name.replace(/\{(\w+)\}/g, (whole, part) => String(parts[part]));
    },

    // Tells the page that the run has ended.
    kelumo_run_ended__deps: ["$kelumoContract"],
    kelumo_run_ended: function runEnded() {
        document.dispatchEvent(new Event(kelumoContract.ended));
    },
});
