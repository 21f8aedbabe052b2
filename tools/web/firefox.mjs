// Firefox for the black box (browsers.py's Firefox): puppeteer-core drives
// it over WebDriver BiDi, which Firefox speaks itself, with no geckodriver.
// One request a line on standard input, {"id", "method", "params"}, one
// answer a line on standard output, {"id", "result"} or {"id", "error"}.
// The end of standard input closes the browser.
//
// usage: node firefox.mjs PACKAGES FIREFOX WIDTH HEIGHT
//   PACKAGES holds the node_modules of tools/web/package-lock.json
//   (tools/web/drivers.sh); Node 18 or later.
import { createRequire } from "node:module";
import path from "node:path";
import readline from "node:readline";

const [packages, executable, width, height] = process.argv.slice(2);
const puppeteer = createRequire(path.join(packages, "package.json"))("puppeteer-core");

let browser = null;
let page = null;

const methods = {
    async start() {
        // In a window, on the X server the caller gives (DISPLAY), as a
        // pupil's Firefox draws: headless Firefox draws the page another
        // way (it too has WebGL here, and the same pixels).
        browser = await puppeteer.launch({
            browser: "firefox",
            protocol: "webDriverBiDi",
            executablePath: executable,
            headless: false,
            defaultViewport: null,
            args: ["--width=" + (Number(width) + 200), "--height=" + (Number(height) + 200)],
        });
        page = (await browser.pages())[0] ?? (await browser.newPage());
        await page.setViewport({ width: Number(width), height: Number(height), deviceScaleFactor: 1 });
        return await browser.version();
    },
    async viewport({ width, height }) {
        await page.setViewport({ width: Number(width), height: Number(height), deviceScaleFactor: 1 });
    },
    async navigate({ url }) {
        await page.goto(url, { waitUntil: "load" });
    },
    async evaluate({ expression }) {
        // As JSON text, so that every engine gives the caller the same value.
        return await page.evaluate(`Promise.resolve((${expression}\n)).then(value => JSON.stringify(value))`);
    },
    async screenshot() {
        return await page.screenshot({ encoding: "base64", type: "png" });
    },
    async click({ x, y }) {
        await page.mouse.click(x, y);
    },
    async tap({ x, y }) {
        await page.touchscreen.tap(x, y);
    },
    // WebDriver's code points (a character stands for itself).
    async keys({ keys, modifiers }) {
        for (const key of modifiers) await page.keyboard.down(key);
        for (const key of keys) await page.keyboard.press(key);
        for (const key of [...modifiers].reverse()) await page.keyboard.up(key);
    },
    // The ids of the elements that Firefox's accessibility tree has in the
    // role, with the name if given (puppeteer's ARIA query: WebDriver BiDi's
    // accessibility locator).
    async accessible({ role, name }) {
        const named = name === undefined ? "" : `[name=${JSON.stringify(name)}]`;
        const found = await page.$$(`::-p-aria(${named}[role=${JSON.stringify(role)}])`);
        return await Promise.all(found.map((element) => element.evaluate((node) => node.id)));
    },
    async close() {
        if (browser) await browser.close();
        browser = null;
    },
};

const answer = (message) => process.stdout.write(JSON.stringify(message) + "\n");

// One request at a time, in order.
let queue = Promise.resolve();
const lines = readline.createInterface({ input: process.stdin });
lines.on("line", (line) => {
    queue = queue.then(async () => {
        const { id, method, params } = JSON.parse(line);
        try {
            if (!(method in methods)) throw new Error("no such method: " + method);
            const result = await methods[method](params ?? {});
            answer({ id, result: result ?? null });
        } catch (error) {
            answer({ id, error: String(error?.message ?? error) });
        }
    });
});
lines.on("close", () => {
    queue.then(() => methods.close()).finally(() => process.exit(0));
});
