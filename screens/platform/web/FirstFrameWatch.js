// The first frame's watch (FirstFrameWatch.h): the page's times of its
// splash, and the page told when the program's first frame is on the
// screen and when the splash's time is up.
/* global kelumoContract */
mergeInto(LibraryManager.library, {
    // How long ago the page's picture of the splash came to the screen, in
    // milliseconds; below 0 when it showed none.
    kelumo_splash_seen_for__deps: ["$kelumoContract"],
    kelumo_splash_seen_for: function splashSeenFor() {
        const times = window[kelumoContract.times];
        return times && kelumoContract.splashSeen in times
            ? performance.now() - times[kelumoContract.splashSeen] : -1;
    },

    kelumo_first_frame_on_screen__deps: ["$kelumoContract"],
    kelumo_first_frame_on_screen: function firstFrameOnScreen() {
        document.dispatchEvent(new Event(kelumoContract.drawn));
    },

    kelumo_splash_over__deps: ["$kelumoContract"],
    kelumo_splash_over: function splashOver() {
        document.dispatchEvent(new Event(kelumoContract.splashOver));
    },
});
