// The installer's shell injects its bridge before any page script runs; an ordinary
// browser has none, which is how the page knows it runs as a preview.
export function hasBridgeInPage() {
  return window.__QUENLARK_BRIDGE__ != null;
}
