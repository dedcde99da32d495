// The share of the drawing buffer's full size that the field is drawn at; the canvas is
// stretched to the window either way. The shader's cost is per pixel: drawn in software, a
// full-size frame takes about a second and holds up the page's own timers, while the field is
// soft enough that an eighth of the size stretched back stays close to the full picture.
//
// The scale follows how long frames take, as the loop measures them. One slow frame cuts it at
// once, in proportion to how slow it was; a long run of frames at the display's own rate doubles
// it back towards 1. Each cut doubles the run needed before the next step up, so a machine at
// the edge settles instead of flickering between sizes. A renderer known to draw in software
// starts at the smallest size: its first full-size frames would take seconds before any could
// be measured. There the loop also rests between frames (see frame_pacer.js).

export const RENDER_SCALES = [1, 1 / 2, 1 / 4, 1 / 8];
// 25 frames per second: slower than this the motion stutters and the page's timers slip.
const BUDGET_MS = 40;
const SLOW_MS = 1.5 * BUDGET_MS;
// Frames this quick are paced by the display, not by drawing.
const QUICK_MS = 20;
const FIRST_GROW_AFTER = 60;
const SOFTWARE_RENDERERS = /swiftshader|llvmpipe|softpipe|software/i;

// The renderer's name as the context reports it, unmasked where the browser allows. A browser
// that masks it (WebKitGTK names every renderer "Apple GPU") leaves it to the window around the
// page, which states a renderer that draws in software as `window.quenlarkSoftwareRenderer`.
export function rendererName(gl) {
  if (typeof window.quenlarkSoftwareRenderer === 'string') return window.quenlarkSoftwareRenderer;
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  return String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) ?? '');
}

export const isSoftwareRenderer = (name) => SOFTWARE_RENDERERS.test(name);

export class RenderScale {
  #step;
  #quick = 0;
  #growAfter = FIRST_GROW_AFTER;

  constructor({ software = false } = {}) {
    this.#step = software ? RENDER_SCALES.length - 1 : 0;
  }

  get value() {
    return RENDER_SCALES[this.#step];
  }

  // Takes how long a drawn frame took; returns whether the scale changed.
  frame(frameMs) {
    if (frameMs > SLOW_MS) return this.#shrink(frameMs);
    this.#quick = frameMs < QUICK_MS ? this.#quick + 1 : 0;
    if (this.#step === 0 || this.#quick < this.#growAfter) return false;
    this.#quick = 0;
    this.#step -= 1;
    return true;
  }

  #shrink(frameMs) {
    this.#quick = 0;
    // Cost goes with the pixel count, the square of the scale.
    const wanted = this.value * Math.sqrt(BUDGET_MS / frameMs);
    let step = this.#step;
    while (step < RENDER_SCALES.length - 1 && RENDER_SCALES[step] > wanted) step += 1;
    if (step === this.#step) return false;
    this.#step = step;
    this.#growAfter *= 2;
    return true;
  }
}
