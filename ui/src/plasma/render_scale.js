// The share of the drawing buffer's full size that the field is drawn at; the canvas is
// stretched to the window either way. The shader's cost is per pixel: drawn in software, a
// full-size frame takes about a second and holds up the page's own timers, while the field is
// soft enough that an eighth of the size stretched back stays close to the full picture.
//
// The scale follows the browser's frame clock. One slow frame cuts it at once, in proportion to
// how slow it was; a long run of frames at the display's own rate doubles it back towards 1.
// Each cut doubles the run needed before the next step up, so a machine at the edge settles
// instead of flickering between sizes.

export const RENDER_SCALES = [1, 1 / 2, 1 / 4, 1 / 8];
// 25 frames per second: slower than this the motion stutters and the page's timers slip.
const BUDGET_MS = 40;
const SLOW_MS = 1.5 * BUDGET_MS;
// Frames this quick are paced by the display, not by drawing.
const QUICK_MS = 20;
const FIRST_GROW_AFTER = 60;

export class RenderScale {
  #step = 0;
  #last = null;
  #quick = 0;
  #growAfter = FIRST_GROW_AFTER;

  get value() {
    return RENDER_SCALES[this.#step];
  }

  // After a pause the gap to the next frame says nothing about the cost of drawing.
  pause() {
    this.#last = null;
  }

  // Takes the timestamp of a drawn frame; returns whether the scale changed.
  frame(timestamp) {
    const interval = this.#last === null ? null : timestamp - this.#last;
    this.#last = timestamp;
    if (interval === null) return false;
    if (interval > SLOW_MS) return this.#shrink(interval);
    this.#quick = interval < QUICK_MS ? this.#quick + 1 : 0;
    if (this.#step === 0 || this.#quick < this.#growAfter) return false;
    this.#quick = 0;
    this.#step -= 1;
    return true;
  }

  #shrink(interval) {
    this.#quick = 0;
    // Cost goes with the pixel count, the square of the scale.
    const wanted = this.value * Math.sqrt(BUDGET_MS / interval);
    let step = this.#step;
    while (step < RENDER_SCALES.length - 1 && RENDER_SCALES[step] > wanted) step += 1;
    if (step === this.#step) return false;
    this.#step = step;
    this.#growAfter *= 2;
    return true;
  }
}
