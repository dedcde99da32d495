// Command invocation: resolves with the command's JSON result, rejects with its error value.
export function invoke(name, args = {}) {
  const bridge = window.__QUENLARK_BRIDGE__;
  if (!bridge) return Promise.reject('bridge not available');
  return bridge.invoke(name, args);
}
