// Bridge benchmark: 1,000 sequential round trips, then 10,000 events emitted from a
// worker thread to one listener. Prints "BENCH name value" lines through the harness's
// "report" command, then closes the window.
const bridge = window.__QUENLARK_BRIDGE__;
const report = (text) => bridge.invoke('report', { text });

function percentile(sorted, fraction) {
  return sorted[Math.min(sorted.length - 1, Math.ceil(fraction * sorted.length) - 1)];
}

// The page's clock is coarsened to whole milliseconds, so each round trip is timed on the
// native side as the gap between the arrivals of two consecutive calls.
async function roundTrips(count) {
  for (let i = 0; i < 50; i++) await bridge.invoke('stamp', {});
  await bridge.invoke('stamp_gaps', {});
  const start = performance.now();
  for (let i = 0; i <= count; i++) await bridge.invoke('stamp', {});
  const total = performance.now() - start;
  const gaps = await bridge.invoke('stamp_gaps', {});
  await report(`BENCH roundtrip.count ${gaps.length}`);
  await report(`BENCH roundtrip.mean_by_page_clock ${(total / (count + 1)).toFixed(3)}`);
  await report(`BENCH roundtrip.median ${percentile(gaps, 0.5).toFixed(3)}`);
  await report(`BENCH roundtrip.p99 ${percentile(gaps, 0.99).toFixed(3)}`);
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
