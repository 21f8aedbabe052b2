// The page's mirror of the visible screens (PageMirror.h): made once in the
// program's container, unseen (the clip that keeps an element in the
// accessibility tree and draws none of it) and never in the way of the
// pointer. Its nodes take no part in Tab, which stays the program's own; a
// press on one is a press on its control, and the focus given to one goes
// to its control, the page's focus back to where the program keeps it. Two
// polite live regions take turns, so that a line said twice in a row is
// heard twice. The answer box's node is the page's text field, where the
// box's text goes.
/* global kelumoContract, kelumoNamed, kelumoPageField, kelumoPageMirror */
mergeInto(LibraryManager.library, {
    $kelumoPageMirror__deps: ["$kelumoContract", "$kelumoNamed", "$kelumoPageField"],
    $kelumoPageMirror: function kelumoPageMirror() {
        if (kelumoPageMirror.made)
            return kelumoPageMirror.made;
        const container = Module.qtContainerElements[0];
        const unseen = "position:absolute;left:0;top:0;width:1px;height:1px;margin:-1px;padding:0;border:0;" +
            "overflow:hidden;clip:rect(0 0 0 0);clip-path:inset(50%);white-space:nowrap;pointer-events:none;";
        // The screens' texts are Arabic, right to left, and no browser
        // should offer to translate them.
        const arabic = (node) => {
            node.lang = "ar";
            node.dir = "rtl";
            node.translate = false;
            return node;
        };
        const root = arabic(document.createElement("div"));
        root.id = kelumoContract.mirror;
        root.style.cssText = unseen;
        container.appendChild(root);
        const regions = [0, 1].map((n) => {
            const region = arabic(document.createElement("div"));
            region.id = kelumoNamed(kelumoContract.said, { n });
            region.setAttribute("role", "status");
            region.setAttribute("aria-live", "polite");
            region.setAttribute("aria-atomic", "true");
            region.style.cssText = unseen;
            container.appendChild(region);
            return region;
        });
        const page = kelumoPageField();
        page.field.setAttribute("aria-hidden", "true");
        // Each node by its id, with the role of a control's node.
        const state = kelumoPageMirror.made = {
            root, regions, said: 1, nodes: new Map(), roles: new Map(), holders: new Map(), box: null,
            kept: new Set(), sweeping: null,
        };
        state.say = (text) => {
            state.regions[state.said].textContent = "";
            state.said = 1 - state.said;
            state.regions[state.said].textContent = text;
        };
        const press = (control) => Module[kelumoContract.mirrorPress](control.screen, control.control);
        const focus = (control) => Module[kelumoContract.mirrorFocus](control.screen, control.control);
        state.make = (role, id, control) => {
            const node = document.createElement(role === "button" ? "button" : "p");
            node.id = id;
            node.style.margin = "0";
            if (role === "button") {
                node.type = "button";
                node.tabIndex = -1;
                node.addEventListener("click", (e) => {
                    e.preventDefault();
                    press(control);
                });
                node.addEventListener("focus", () => focus(control));
            }
            return node;
        };
        state.sweep = () => {
            state.sweeping = null;
            for (const id of Array.from(state.nodes.keys())) {
                if (!state.kept.has(id)) {
                    state.nodes.get(id).remove();
                    state.nodes.delete(id);
                    state.roles.delete(id);
                    if (state.holders.has(id)) {
                        state.holders.get(id).remove();
                        state.holders.delete(id);
                    }
                }
            }
        };
        page.field.addEventListener("focus", () => {
            if (!page.placed && state.box)
                focus(state.box);
        });
        return state;
    },

    kelumo_mirror_make__deps: ["$kelumoPageMirror"],
    kelumo_mirror_make: function makeMirror() {
        kelumoPageMirror();
    },

    // The screens as PageMirror.cpp shows them, as JSON: each with its
    // object name, title, whether it is active and its control with the
    // keyboard; its controls, in reading order, each with its object name,
    // role, name (what a screen reader says), the text it shows and its
    // description.
    kelumo_mirror_show__deps: ["$kelumoPageMirror", "$kelumoPageField", "$kelumoNamed", "$kelumoContract"],
    kelumo_mirror_show: function showScreens(json) {
        const state = kelumoPageMirror();
        const { field, canvas } = kelumoPageField();
        const put = (node, name, value) => {
            if (value) {
                if (node.getAttribute(name) !== value)
                    node.setAttribute(name, value);
            } else if (node.hasAttribute(name)) {
                node.removeAttribute(name);
            }
        };
        // A screen reader says the name, a braille display shows the text
        // as the screen does, where the two differ (a number's point said
        // as a word). A paragraph takes no name: its text is the one said.
        const named = (node, control) => {
            const spoken = control.name;
            const shown = control.shown || spoken;
            const button = control.role === "button";
            const text = button ? shown : spoken;
            if (node.textContent !== text)
                node.textContent = text;
            put(node, "aria-label", button && spoken !== shown ? spoken : null);
            put(node, "aria-braillelabel", button && spoken !== shown ? shown : null);
        };
        const nodeOf = (screen, control) =>
            kelumoNamed(kelumoContract.controlNode, { Screen: screen, Control: control });
        const shown = JSON.parse(UTF8ToString(json));
        const kept = new Set();
        let box = null;
        let focused = null;
        let title = null;
        let at = 0;
        for (const screen of shown) {
            const id = kelumoNamed(kelumoContract.screenNode, { Screen: screen.screen });
            let group = state.nodes.get(id);
            if (!group) {
                group = document.createElement("div");
                group.id = id;
                // A tool bar: Orca's browse mode takes no key in one, and
                // the arrows and Enter go on to the program.
                group.setAttribute("role", "toolbar");
                state.nodes.set(id, group);
            }
            kept.add(id);
            put(group, "aria-label", screen.name);
            // The group's nodes are kept beside it and owned by it in
            // reading order, the page's field among them: a browser puts
            // an owned node after the group's own children.
            let holder = state.holders.get(id);
            if (!holder) {
                holder = document.createElement("div");
                state.holders.set(id, holder);
            }
            for (const node of [group, holder]) {
                if (state.root.children[at] !== node)
                    state.root.insertBefore(node, state.root.children[at] || null);
                ++at;
            }
            if (screen.active) {
                title = screen.name;
                focused = screen.focus ? nodeOf(screen.screen, screen.focus) : null;
            }
            // Every node of the screen, the page's field too, in reading order.
            const order = [];
            let index = 0;
            for (const control of screen.controls) {
                const nodeId = nodeOf(screen.screen, control.control);
                if (control.role === "textbox") {
                    box = { screen: screen.screen, control: control.control, id: nodeId };
                    order.push(field.id);
                    put(field, "aria-label", control.name);
                    put(field, "aria-description", control.description);
                    continue;
                }
                let node = state.nodes.get(nodeId);
                if (node && state.roles.get(nodeId) !== control.role) {
                    node.remove();
                    node = null;
                }
                if (!node) {
                    node = state.make(control.role, nodeId, { screen: screen.screen, control: control.control });
                    state.nodes.set(nodeId, node);
                    state.roles.set(nodeId, control.role);
                }
                kept.add(nodeId);
                named(node, control);
                put(node, "aria-description", control.description);
                if (holder.children[index] !== node)
                    holder.insertBefore(node, holder.children[index] || null);
                ++index;
                order.push(nodeId);
            }
            put(group, "aria-owns", order.join(" "));
        }
        state.box = box;
        put(field, "aria-hidden", box ? null : "true");
        // The canvas holds the page's focus while the program's is on a
        // label or a button, which is its active descendant; all keys go on
        // to Qt. A group, not an application: Orca 43 takes an application
        // for a document of its own, and in Chromium then says nothing of
        // the active descendant it comes to first. Between two screens it
        // keeps the last one's name.
        if (title !== null) {
            put(canvas, "role", "group");
            put(canvas, "aria-label", title);
        }
        put(canvas, "aria-activedescendant",
            focused && (!box || focused !== box.id) && state.nodes.has(focused) ? focused : null);
        // The nodes of the screens that went, once the active descendant
        // is the new screen's: a browser whose active descendant goes
        // gives the focus to the canvas itself, and a screen reader says
        // that. Where the new screen's box takes the focus (or may: a
        // screen is shown before it is active), once the field has it and
        // the browser has told of that (two frames on): a
        // screen reader whose focus was in a screen that went takes the
        // next node it finds, the field, for its own without a word, and
        // then says nothing of the field's focus (Orca in Firefox).
        state.kept = kept;
        if (box && (focused === box.id || title === null) && document.activeElement !== field) {
            if (!state.sweeping) {
                const sweeping = state.sweeping = {};
                const sweep = () => {
                    if (state.sweeping === sweeping)
                        state.sweep();
                };
                field.addEventListener("focus", () => requestAnimationFrame(() => requestAnimationFrame(sweep)),
                                       { once: true });
                setTimeout(sweep, 1000);
            }
        } else {
            state.sweep();
        }
    },

    kelumo_mirror_say__deps: ["$kelumoPageMirror"],
    kelumo_mirror_say: function say(text) {
        kelumoPageMirror().say(UTF8ToString(text));
    },
});
