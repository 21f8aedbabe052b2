// ESLint for every JavaScript file of the tree and the scripts of its web
// page (tests/lint/stage.sh): ESLint's recommended rules, with the globals of
// where each file runs. The packages come from npm, pinned by
// tools/lint/package-lock.json (tools/lint/eslint.sh), and are found
// through NODE_PATH, which is why this file is CommonJS.
"use strict";

const js = require("@eslint/js");
const globals = require("globals");
const html = require("eslint-plugin-html");

module.exports = [
    js.configs.recommended,
    {
        files: ["eslint.config.js"],
        languageOptions: { sourceType: "commonjs", globals: globals.node },
    },
    {
        // The tools and tests that run under Node.
        files: ["**/*.mjs"],
        languageOptions: { sourceType: "module", globals: globals.node },
    },
    {
        // The page: Qt's loader, createQtAppInstance, comes with the
        // program's .js, which the page loads.
        files: ["packaging/web/**/*.html"],
        plugins: { html },
        languageOptions: {
            sourceType: "script",
            globals: { ...globals.browser, createQtAppInstance: "readonly" },
        },
    },
    {
        files: ["packaging/web/sw.js"],
        languageOptions: { sourceType: "script", globals: globals.serviceworker },
    },
    {
        // The browser platform's JavaScript, linked into the program by
        // emscripten (--js-library, --pre-js), with the names emscripten
        // gives such files.
        files: ["screens/platform/web/**/*.js"],
        languageOptions: {
            sourceType: "script",
            globals: {
                ...globals.browser,
                mergeInto: "readonly",
                addToLibrary: "readonly",
                autoAddDeps: "readonly",
                LibraryManager: "readonly",
                Module: "writable",
                UTF8ToString: "readonly",
                stringToUTF8: "readonly",
                lengthBytesUTF8: "readonly",
                HEAPU8: "readonly",
                HEAP32: "readonly",
                _malloc: "readonly",
                _free: "readonly",
            },
        },
    },
];
