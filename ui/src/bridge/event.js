// Event listening: the handler receives {event, payload}; the promise yields the function
// that removes exactly this handler.
export function listen(event, handler) {
  const bridge = window.__QUENLARK_BRIDGE__;
  if (!bridge) return Promise.reject('bridge not available');
  return bridge.listen(event, handler);
}
