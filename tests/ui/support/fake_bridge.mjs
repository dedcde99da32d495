// A stand-in for the shell's injected bridge, run in the page before its scripts. Each command
// follows a plan: {resolve: value}, {reject: value}, or 'hold' (the test settles it later).
// Unplanned names reject the way the shell rejects an unknown command.
export function installFakeBridge(plans) {
  const calls = [];
  const listeners = new Map();
  const held = new Map();
  const fake = {
    plans,
    calls,
    emit(event, payload) {
      for (const handler of [...(listeners.get(event) ?? [])]) handler({ event, payload });
    },
    listenerCount: (event) => (listeners.get(event) ?? []).length,
    isHeld: (name) => held.has(name),
    settle(name, outcome) {
      const promise = held.get(name);
      held.delete(name);
      if ('reject' in outcome) promise.reject(outcome.reject);
      else promise.resolve(outcome.resolve);
    },
  };
  window.__fakeBridge = fake;
  window.__QUENLARK_BRIDGE__ = {
    invoke(name, args) {
      calls.push({ name, args: JSON.parse(JSON.stringify(args ?? null)) });
      const plan = fake.plans[name];
      if (plan === 'hold') return new Promise((resolve, reject) => held.set(name, { resolve, reject }));
      if (plan && 'reject' in plan) return Promise.reject(plan.reject);
      if (plan && 'resolve' in plan) return Promise.resolve(plan.resolve);
      return Promise.reject(`Command ${name} not found`);
    },
    listen(event, handler) {
      listeners.set(event, [...(listeners.get(event) ?? []), handler]);
      return Promise.resolve(() => {
        listeners.set(event, (listeners.get(event) ?? []).filter((h) => h !== handler));
      });
    },
  };
}
