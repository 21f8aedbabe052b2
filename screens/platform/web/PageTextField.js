// The page's text field (PageTextField.h): made once, over the canvas in
// the program's container, by the first to ask for it. Keys that come to it
// as keys go on to the canvas as they came, where Qt reads them; text that
// comes to it as text (an on-screen keyboard, an input method, a paste)
// goes to the box, a composition as it grows and its end once. Tab never
// takes the page's keyboard focus from the program.
/* global kelumoContract, kelumoPageField */
mergeInto(LibraryManager.library, {
    $kelumoPageField__deps: ["$kelumoContract"],
    $kelumoPageField: function kelumoPageField() {
        if (kelumoPageField.made)
            return kelumoPageField.made;
        const container = Module.qtContainerElements[0];
        const canvas = container.querySelector("canvas");
        const field = document.createElement("input");
        field.id = kelumoContract.field;
        field.type = "text";
        field.inputMode = "decimal";
        field.enterKeyHint = "done";
        field.autocomplete = "off";
        field.spellcheck = false;
        field.setAttribute("autocorrect", "off");
        field.setAttribute("autocapitalize", "off");
        field.tabIndex = -1;
        // Digits typed left to right, in an Arabic page that no browser
        // should offer to translate.
        field.dir = "ltr";
        field.lang = "ar";
        field.translate = false;
        // Unseen, and never in the way of the pointer: presses reach the
        // box under it. 16 px, or Safari zooms the page in when it takes
        // the focus.
        field.style.cssText = "position:fixed;left:-1000px;top:0;width:1px;height:1px;margin:0;padding:0;border:0;" +
            "opacity:0;background:transparent;color:transparent;caret-color:transparent;outline:none;" +
            "font-size:16px;pointer-events:none;";
        container.appendChild(field);

        const state = kelumoPageField.made = { field, canvas, placed: false, composing: false };
        const text = (preedit, commit) => Module[kelumoContract.fieldText](preedit, commit);
        // WebKit names Shift+Tab's key "Unidentified", but not its code.
        const named = (e) => (e.key === "Unidentified" && e.code === "Tab" ? "Tab" : e.key);
        const send = (type, from) => canvas.dispatchEvent(new KeyboardEvent(type, {
            key: named(from), code: from.code, location: from.location || 0, repeat: !!from.repeat,
            ctrlKey: !!from.ctrlKey, shiftKey: !!from.shiftKey, altKey: !!from.altKey, metaKey: !!from.metaKey,
            bubbles: true, cancelable: true,
        }));
        const press = (key) => {
            send("keydown", { key, code: key });
            send("keyup", { key, code: key });
        };
        // What an input method or an on-screen keyboard leaves in the
        // field while it types makes no key of its own.
        const typing = (e) => e.isComposing || state.composing || e.keyCode === 229
            || e.key === "Process" || (e.key === "Unidentified" && !e.code);
        const paste = (e) => (e.ctrlKey || e.metaKey) && !e.altKey && (e.key === "v" || e.key === "V");
        for (const type of ["keydown", "keyup"]) {
            field.addEventListener(type, (e) => {
                if (typing(e) || paste(e))
                    return;
                e.preventDefault();
                send(type, e);
            });
        }
        const commit = () => {
            const value = field.value;
            field.value = "";
            if (value)
                text("", value);
        };
        field.addEventListener("compositionstart", () => {
            state.composing = true;
        });
        field.addEventListener("compositionend", () => {
            state.composing = false;
            commit();
        });
        field.addEventListener("beforeinput", (e) => {
            if (typing(e))
                return;
            const key = {
                deleteContentBackward: "Backspace", deleteContentForward: "Delete",
                insertLineBreak: "Enter", insertParagraph: "Enter",
            }[e.inputType];
            if (key) {
                e.preventDefault();
                press(key);
                return;
            }
            // Text as it was sent, before the field makes its line breaks
            // blanks: the box has its own way with them. Where the browser
            // lets the field take it after all, it comes with the field's
            // value.
            const sent = e.data !== null ? e.data : e.dataTransfer ? e.dataTransfer.getData("text/plain") : null;
            if (sent && e.inputType.startsWith("insert")) {
                e.preventDefault();
                if (e.defaultPrevented)
                    text("", sent);
            }
        });
        field.addEventListener("input", (e) => {
            if (e.isComposing || state.composing)
                text(field.value, "");
            else
                commit();
        });
        // The focus comes back to the field while it lies over the box:
        // after a click on the page around the screens, or anything else
        // that took it.
        field.addEventListener("blur", () => setTimeout(() => {
            if (state.placed && document.activeElement !== field && !container.hidden)
                field.focus({ preventScroll: true });
        }));
        // A tap on the box brings back the on-screen keyboard that the
        // pupil put away: a keyboard opens for a field focused during a tap.
        container.addEventListener("pointerup", (e) => {
            if (!state.placed || e.pointerType === "mouse")
                return;
            const box = field.getBoundingClientRect();
            if (e.clientX >= box.left && e.clientX < box.right && e.clientY >= box.top && e.clientY < box.bottom) {
                field.blur();
                field.focus({ preventScroll: true });
            }
        }, true);
        for (const type of ["keydown", "keyup"]) {
            window.addEventListener(type, (e) => {
                if (named(e) !== "Tab" || !(e.target === field || e.target === canvas || e.target === document.body))
                    return;
                e.preventDefault();
                // Named, so that Qt knows it.
                if (e.target === canvas && e.key !== "Tab" && e.isTrusted) {
                    e.stopImmediatePropagation();
                    send(type, e);
                }
            }, true);
        }
        canvas.addEventListener("blur", () => setTimeout(() => {
            if (!state.placed && !container.hidden
                && (document.activeElement === document.body || document.activeElement === null))
                canvas.focus({ preventScroll: true });
        }));
        return state;
    },

    kelumo_field_make__deps: ["$kelumoPageField"],
    kelumo_field_make: function makeField() {
        kelumoPageField();
    },

    kelumo_field_place__deps: ["$kelumoPageField"],
    kelumo_field_place: function placeField(x, y, width, height, name) {
        const state = kelumoPageField();
        state.field.setAttribute("aria-label", UTF8ToString(name));
        const style = state.field.style;
        style.left = x + "px";
        style.top = y + "px";
        style.width = width + "px";
        style.height = height + "px";
        state.placed = true;
        if (document.activeElement !== state.field)
            state.field.focus({ preventScroll: true });
    },

    kelumo_field_release__deps: ["$kelumoPageField"],
    kelumo_field_release: function releaseField() {
        const state = kelumoPageField();
        state.placed = false;
        state.composing = false;
        state.field.value = "";
        state.field.style.left = "-1000px";
        if (document.activeElement === state.field)
            state.canvas.focus({ preventScroll: true });
    },

    // The page's focus back where the program keeps it: on the field while
    // it lies over the box, on the canvas otherwise.
    kelumo_field_focus_back__deps: ["$kelumoPageField"],
    kelumo_field_focus_back: function focusBack() {
        const state = kelumoPageField();
        const keeper = state.placed ? state.field : state.canvas;
        if (document.activeElement !== keeper)
            keeper.focus({ preventScroll: true });
    },
});
