// Cold loads of pages in headless Chromium, each in a fresh browser context
// (its own cache and storage, as a fresh profile), filmed frame by frame
// through Chromium's screencast (DevTools protocol, through puppeteer-core):
// what the pupil sees while a page arrives, and when. For loading.py.
//
// usage: node screencast.mjs PACKAGES CHROMIUM JOB OUT
//   PACKAGES holds the node_modules of tools/web/package-lock.json
//   (tools/web/drivers.sh). JOB is a JSON file: {"width", "height",
//   "loads": [{"url", "scale", "throttle", "until", "after"}]}, where until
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

const browser = await puppeteer.launch({
    executablePath: executable,
    headless: true,
    args: [
        "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--disable-default-apps", "--disable-extensions", "--no-first-run", "--no-default-browser-check",
        "--mute-audio", "--hide-scrollbars", "--disable-features=Translate",
        ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : []),
    ],
});

try {
    for (const [index, load] of job.loads.entries()) {
        const folder = path.join(out, String(index));
        fs.mkdirSync(folder, { recursive: true });
        const context = await browser.createBrowserContext();
        try {
            const page = await context.newPage();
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
            await page.goto("about:blank");
            await cdp.send("Page.startScreencast", { format: "png", everyNthFrame: 1 });
            await page.goto(load.url, { waitUntil: "load", timeout: 90000 });
            await page.waitForFunction(load.until, { polling: 50, timeout: 90000 });
            await new Promise((done) => setTimeout(done, load.after || 0));
            const seen = await page.evaluate(() => ({
                timeOrigin: performance.timeOrigin,
                times: window.kelumoTimes || {},
            }));
            await cdp.send("Page.stopScreencast");
            await Promise.all(written);
            console.log(JSON.stringify({
                timeOrigin: seen.timeOrigin,
                times: seen.times,
                frames: frames.map((f) => ({ file: f.file, timestamp: f.wallTime - seen.timeOrigin })),
            }));
        } finally {
            await context.close();
        }
    }
} finally {
    await browser.close();
}
