// The current window's operations, carried by the same invoke channel as the commands.
// Invocation itself is loaded only when a window operation is first used, once: every
// operation waits on the one load, so they go out in the order they were asked for (two
// separate loads of the module may settle in either order). A load that failed is tried
// again by the next operation.
let invokeLoad = null;

async function invokeWindowOperation(operation) {
  invokeLoad ??= import('./core.js').then(
    (core) => core.invoke,
    (error) => {
      invokeLoad = null;
      throw error;
    },
  );
  const invoke = await invokeLoad;
  return invoke(`window|${operation}`, {});
}

export function getCurrentWindow() {
  return {
    minimize: () => invokeWindowOperation('minimize'),
    close: () => invokeWindowOperation('close'),
  };
}
