// How often a renderer that draws in software may draw. There every frame costs CPU time in the
// page, in the web view's compositor and in the window, about as much for a small field as for
// a large one: at the display's rate that is more than a whole core, taken from the download,
// the extraction and whatever else the machine runs. So after each frame the loop rests until
// the drawing takes at most a share of the time, at the highest rate that fits, and never fewer
// than 5 frames a second: the field moves slowly enough to read the same at 10.
//
// The page cannot see CPU time. What it sees is how long the browser takes, after a frame is
// drawn, to be ready for the next one; that time follows the machine's speed and its load, so a
// faster or idler machine gets more frames. On llvmpipe with two idle cores, a frame's CPU time
// across the installer and the web view's processes was measured at about 2.6 times that wait
// (on a busy machine the wait grows and the ratio falls), so drawing a sixth of the time keeps
// the whole within half a core.

export const BUSY_SHARE = 1 / 6;
export const LONGEST_PERIOD_MS = 1000 / 5;
// Weight of the newest frame in the running cost: one stall does not stop the field, a lasting
// change of load is followed within a second or two.
const SMOOTHING = 0.25;

const smoothed = (average, value) => (average === null ? value : average + SMOOTHING * (value - average));

export class FramePacer {
  #cost = null;
  // How much later than planned frames come after a rest: the frame asked for after it waits
  // for the browser's next frame, which a busy machine gives late.
  #lateness = null;
  #planned = null;

  // Takes how long the browser took to be ready again after the last frame; returns how long
  // to wait before asking for the next one.
  restAfter(costMs) {
    this.#cost = smoothed(this.#cost, costMs);
    const period = Math.min(this.#cost / BUSY_SHARE, LONGEST_PERIOD_MS);
    const rest = Math.max(0, period - costMs - (this.#lateness ?? 0));
    this.#planned = costMs + rest;
    return rest;
  }

  // Takes the time from the last frame drawn to this one.
  drawn(intervalMs) {
    if (this.#planned !== null) this.#lateness = smoothed(this.#lateness, Math.max(0, intervalMs - this.#planned));
    this.#planned = null;
  }
}
