// Cold loads of pages in headless Chromium, each in a browser just started
// with a fresh profile (or, with inRunningBrowser, in a fresh context of a
// browser kept running: its own cache and storage), filmed frame by frame
// through Chromium's screencast (DevTools protocol, through puppeteer-core):
// what the pupil sees while a page arrives, and when. For loading.py.
//
// usage: node screencast.mjs PACKAGES CHROMIUM JOB OUT
//   PACKAGES holds the node_modules of tools/web/package-lock.json
//   (tools/web/drivers.sh). JOB is a JSON file: {"width", "height",
//   "loads": [{"url", "scale", "throttle", "until", "after",
//   "inRunningBrowser"}]}, where until
//   is a JavaScript expression that is true once the load has shown enough,
//   and after the milliseconds filmed past it. Each load's frames go to
//   OUT/N/K.png; one JSON line a load on standard output: {"timeOrigin",
//   "times" (the page's kelumoTimes), "frames": [{"file", "timestamp"}]},
//   the frames' timestamps in ms on the page's clock, timeOrigin's.
import { createRequire } from "node:module";
import fs from "node:fs";
import path from "node:path";

const [packages, executable, jobFile, out] = process.argv.slice(2);
const puppeteer = createRequire(path.join(packages, "package.json"))("puppeteer-core");
const job = JSON.parse(fs.readFileSync(jobFile, "utf8"));

// A browser of its own for each load, with a profile of its own, as a
// pupil's browser opens the page for the first time.
const launch = (profile, scale) => puppeteer.launch({
    executablePath: executable,
    headless: true,
    userDataDir: profile,
    args: [
        // The screencast films at this scale, whatever the page's emulation.
        "--force-device-scale-factor=" + scale,
        "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--disable-default-apps", "--disable-extensions", "--no-first-run", "--no-default-browser-check",
        "--mute-audio", "--hide-scrollbars", "--disable-features=Translate",
        ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : []),
    ],
});

// The browser that is kept running, for loads in a context of their own.
let running = null;

for (const [index, load] of job.loads.entries()) {
    const folder = path.join(out, String(index));
    fs.mkdirSync(folder, { recursive: true });
    let profile = null, browser = null, context = null;
    if (load.inRunningBrowser) {
        running ??= await launch(fs.mkdtempSync(path.join(out, "profile-")), 1);
        context = await running.createBrowserContext();
    } else {
        profile = fs.mkdtempSync(path.join(out, "profile-"));
        browser = await launch(profile, load.scale || 1);
    }
    try {
        const page = context ? await context.newPage() : ((await browser.pages())[0] ?? (await browser.newPage()));
        await page.setViewport({ width: job.width, height: job.height, deviceScaleFactor: load.scale || 1 });
        const cdp = await page.createCDPSession();
        await cdp.send("Emulation.setCPUThrottlingRate", { rate: load.throttle || 1 });
        const frames = [];
        const written = [];
        cdp.on("Page.screencastFrame", (frame) => {
            const file = path.join(folder, frames.length + ".png");
            frames.push({ file, wallTime: frame.metadata.timestamp * 1000 });
            written.push(fs.promises.writeFile(file, Buffer.from(frame.data, "base64")));
            cdp.send("Page.screencastFrameAck", { sessionId: frame.sessionId }).catch(() => {});
        });
        // At the page's device pixels, not scaled down to its CSS size.
        const scale = load.scale || 1;
        await cdp.send("Page.startScreencast", {
            format: "png", everyNthFrame: 1, maxWidth: job.width * scale, maxHeight: job.height * scale,
        });
        await page.goto(load.url, { waitUntil: "load", timeout: 90000 });
        await page.waitForFunction(load.until, { polling: 50, timeout: 90000 });
        await new Promise((done) => setTimeout(done, load.after || 0));
        const seen = await page.evaluate(() => ({
            timeOrigin: performance.timeOrigin,
            times: globalThis.kelumoTimes || {},
            paints: Object.fromEntries(performance.getEntriesByType("paint").map((e) => [e.name, e.startTime])),
        }));
        await cdp.send("Page.stopScreencast");
        await Promise.all(written);
        console.log(JSON.stringify({
            timeOrigin: seen.timeOrigin,
            times: seen.times,
            paints: seen.paints,
            frames: frames.map((f) => ({ file: f.file, timestamp: f.wallTime - seen.timeOrigin })),
        }));
    } finally {
        if (context)
            await context.close();
        if (browser)
            await browser.close();
        if (profile)
            fs.rmSync(profile, { recursive: true, force: true });
    }
}
if (running)
    await running.close();
