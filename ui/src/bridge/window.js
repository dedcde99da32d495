// The current window's operations, carried by the same invoke channel as the commands.
// Invocation itself is loaded only when a window operation is first used.
async function invokeWindowOperation(operation) {
  const { invoke } = await import('./core.js');
  return invoke(`window|${operation}`, {});
}

export function getCurrentWindow() {
  return {
    minimize: () => invokeWindowOperation('minimize'),
    close: () => invokeWindowOperation('close'),
  };
}
