// What the page showed and when, by its own clock (performance.now(), in milliseconds). The
// end-to-end driver reads this record with the page's state instead of judging from when it
// happened to look: on a loaded machine a look can come after a countdown has ended, or miss
// a percentage shown between two looks.
const record = { moments: {}, progress: [] };
globalThis.quenlarkPageRecord = record;

// Notes the time of a named moment; a moment that happens again replaces the earlier one.
export function recordMoment(name) {
  record.moments[name] = performance.now();
}

export function forgetMoment(name) {
  delete record.moments[name];
}

// Notes a progress display: the percentage and the status text, when either changed.
export function recordProgress(percent, status) {
  const last = record.progress[record.progress.length - 1];
  if (last && last.percent === percent && last.status === status) return;
  record.progress.push({ percent, status });
}

// A new installation run starts a new list.
export function forgetProgress() {
  record.progress.length = 0;
}
