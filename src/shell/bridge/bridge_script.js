// The bridge the shell injects at document start into the private origin's top frame.
// The shell calls this function with the per-run call key and the window toolkit's
// transport: post(text) sends one call as JSON text and resolves with the reply's JSON text.
// It defines window.__QUENLARK_BRIDGE__ = { invoke(name, args), listen(event, handler) } and
// window.__QUENLARK_DELIVER__(batch), and turns a primary-button press on an
// `app-region: drag` element into a window move.
(function installBridge(key, post) {
  'use strict';
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const isBytes = (value) => value instanceof ArrayBuffer || ArrayBuffer.isView(value);

  // Arguments travel as JSON text: what JSON cannot carry (functions, nodes) is dropped
  // here instead of leaving the promise pending.
  function invoke(name, args) {
    let message;
    try {
      const bytes = isBytes(args);
      message = stringify({ key, name: String(name), bytes, args: bytes || args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(String(error));
    }
    return post(message).then((text) => {
      const reply = parse(text);
      if (reply.ok) return reply.value;
      throw reply.error;
    });
  }

  const listeners = new Map();
  let nextListenerId = 1;

  function removeListener(event, id) {
    const group = listeners.get(event);
    if (!group || !group.delete(id)) return false;
    if (group.size === 0) listeners.delete(event);
    return true;
  }

  function listen(event, handler) {
    if (typeof handler !== 'function') return Promise.reject('listen needs a handler function');
    event = String(event);
    const id = nextListenerId++;
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, handler);
    const unlisten = () => {
      if (removeListener(event, id)) invoke('event|unlisten', { event, eventId: id }).catch(() => {});
    };
    return invoke('event|listen', { event, handler: id }).then(() => unlisten, (error) => {
      removeListener(event, id);
      throw error;
    });
  }

  function deliver(batch) {
    for (const [event, payload] of batch) {
      const group = listeners.get(event);
      if (!group) continue;
      for (const handler of [...group.values()]) {
        try {
          handler({ event, payload });
        } catch (error) {
          console.error(error);
        }
      }
    }
  }

  // The web engine does not implement app-region, so the drag strip is found from the
  // declarations in the page's style sheets and inline styles.
  const regionDeclaration = /(?:-webkit-)?app-region\s*:\s*(no-drag|drag)\b/i;
  let regionRules = null;

  function collectRegionRules(cssText, rules) {
    const blocks = /([^{}]+)\{([^{}]*)\}/g;
    const text = cssText.replace(/\/\*[\s\S]*?\*\//g, '');
    for (let match; (match = blocks.exec(text));) {
      const declaration = regionDeclaration.exec(match[2]);
      if (declaration) rules.push([match[1].trim(), declaration[1].toLowerCase()]);
    }
  }

  function scanRegionRules() {
    regionRules = [];
    for (const style of document.querySelectorAll('style')) collectRegionRules(style.textContent, regionRules);
    for (const link of document.querySelectorAll('link[rel~="stylesheet"]')) {
      fetch(link.href).then((response) => response.text())
        .then((text) => collectRegionRules(text, regionRules), () => {});
    }
  }

  function regionOf(element) {
    const computed = getComputedStyle(element);
    const native = computed.getPropertyValue('app-region') || computed.getPropertyValue('-webkit-app-region');
    if (native === 'drag' || native === 'no-drag') return native;
    const inline = regionDeclaration.exec(element.getAttribute('style') || '');
    if (inline) return inline[1].toLowerCase();
    let region = null;
    for (const [selector, value] of regionRules) {
      try {
        if (element.matches(selector)) region = value;
      } catch (_) { /* a selector this engine cannot match */ }
    }
    return region;
  }

  function startDragIfRegion(event) {
    if (event.button !== 0) return;
    if (regionRules === null) scanRegionRules();
    for (let element = event.target; element && element.nodeType === 1; element = element.parentElement) {
      const region = regionOf(element);
      if (region === 'no-drag') return;
      if (region === 'drag') {
        event.preventDefault();
        invoke('window|start_dragging', {}).catch(() => {});
        return;
      }
    }
  }

  const frozen = (value) => ({ value: Object.freeze(value), enumerable: false, configurable: false, writable: false });
  Object.defineProperty(window, '__QUENLARK_BRIDGE__', frozen({ invoke, listen }));
  Object.defineProperty(window, '__QUENLARK_DELIVER__', frozen(deliver));
  window.addEventListener('mousedown', startDragIfRegion, true);
  document.addEventListener('DOMContentLoaded', scanRegionRules);
})
