// The start-up's moments, for the benchmark to read with the monotonic clock: reported by the
// installer's benchmark hooks and by the bare WebKitGTK program it is compared with, so that
// both pay the same. "document-start" as the document begins, "first-frame" as it is first
// drawn, "dom-content-loaded", and once both of these happened "timing JSON", the page's own
// navigation and resource timings (milliseconds from its time origin).
const report = (text) => window.webkit.messageHandlers.quenlarkBench.postMessage(text);
report('document-start');
let awaitedMoments = 2;
const reportTiming = () => {
  awaitedMoments -= 1;
  if (awaitedMoments === 0) report('timing ' + JSON.stringify(performance.getEntries().map((entry) => entry.toJSON())));
};
requestAnimationFrame(() => { report('first-frame'); reportTiming(); });
document.addEventListener('DOMContentLoaded', () => { report('dom-content-loaded'); reportTiming(); });
document.fonts.ready.then(() => report('fonts-ready'));
