// Bridge benchmark: 1,000 sequential round trips, then 10,000 events emitted from a
// worker thread to one listener. Prints "BENCH name value" lines through the harness's
// "report" command, then closes the window.
const bridge = window.__QUENLARK_BRIDGE__;
const report = (text) => bridge.invoke('report', { text });

function percentile(sorted, fraction) {
  return sorted[Math.min(sorted.length - 1, Math.ceil(fraction * sorted.length) - 1)];
}

async function roundTrips(count) {
  const times = [];
  for (let i = 0; i < 50; i++) await bridge.invoke('echo', { text: 'warm-up' });
  for (let i = 0; i < count; i++) {
    const start = performance.now();
    await bridge.invoke('echo', { text: 'ping' });
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  await report(`BENCH roundtrip.median ${percentile(times, 0.5).toFixed(3)}`);
  await report(`BENCH roundtrip.p99 ${percentile(times, 0.99).toFixed(3)}`);
}

async function eventBurst(total) {
  let received = 0;
  let inOrder = true;
  let finished;
  const done = new Promise((resolve) => { finished = resolve; });
  const unlisten = await bridge.listen('bench', (event) => {
    if (event.payload !== received) inOrder = false;
    if (++received === total) finished(performance.now());
  });
  const start = performance.now();
  bridge.invoke('emit_burst', { event: 'bench', count: total });
  const timeout = new Promise((resolve) => setTimeout(() => resolve(null), 10000));
  const end = await Promise.race([done, timeout]);
  unlisten();
  await report(`BENCH events.received ${received}`);
  await report(`BENCH events.in_order ${inOrder && received === total ? 1 : 0}`);
  await report(`BENCH events.elapsed ${end === null ? 'timeout' : (end - start).toFixed(1)}`);
}

async function main() {
  await roundTrips(1000);
  await eventBurst(10000);
  await report('BENCH done');
  await bridge.invoke('window|close', {});
}

main();
