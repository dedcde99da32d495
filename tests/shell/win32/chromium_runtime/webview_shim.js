// window.chrome.webview as the runtime gives it to the top-level document, evaluated before any
// of the document's own scripts. Messages leave through the relay's binding as their JSON;
// the relay delivers the window's messages through the function named by the relay.
((bindingName, deliverName) => {
  'use strict';
  const binding = globalThis[bindingName];
  delete globalThis[bindingName];
  if (window.top !== window || typeof binding !== 'function') return;
  const events = new EventTarget();
  const webview = {
    postMessage(message) {
      const json = JSON.stringify(message);
      if (json === undefined) throw new TypeError('The message cannot be serialised as JSON');
      binding(json);
    },
    addEventListener: events.addEventListener.bind(events),
    removeEventListener: events.removeEventListener.bind(events),
  };
  Object.defineProperty(globalThis, deliverName, {
    value: (data) => events.dispatchEvent(new MessageEvent('message', { data })),
  });
  globalThis.chrome = globalThis.chrome || {};
  Object.defineProperty(globalThis.chrome, 'webview', { value: webview, enumerable: true });
})
