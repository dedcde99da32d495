// The bridge's transport over a web view's string message channel (WebView2's
// window.chrome.webview), which has no replies of its own. The shell calls this function with
// the channel at injection, before any page script runs, and hands the result to the bridge
// script: post(text) sends "ID:text" and resolves with the text of the answer "ID:reply".
// Answers with an unknown ID, and messages that are not text, are not the bridge's.
((webview) => {
  'use strict';
  const post = webview.postMessage.bind(webview);
  const pending = new Map();
  let nextId = 1;
  webview.addEventListener('message', (event) => {
    if (typeof event.data !== 'string') return;
    const colon = event.data.indexOf(':');
    const id = Number(event.data.slice(0, colon));
    const settle = pending.get(id);
    if (colon < 1 || !settle) return;
    pending.delete(id);
    settle(event.data.slice(colon + 1));
  });
  return (message) => new Promise((resolve) => {
    const id = nextId++;
    pending.set(id, resolve);
    post(`${id}:${message}`);
  });
})
