// Animated plasma behind the wizard: one WebGL 2 canvas inside the given container.
// Decoration only: without WebGL 2 nothing is added and the page keeps its plain background.

import { CONTEXT_ATTRIBUTES } from './plasma/renderer.js';
import { BackgroundLoop } from './plasma/background_loop.js';

export { parseColor, plasmaSettings } from './plasma/settings.js';
export { pingpongTime, shaderTime } from './plasma/timing.js';
export { cappedPixelRatio, drawingBufferSize } from './plasma/drawing_buffer.js';

function createCanvas() {
  const canvas = document.createElement('canvas');
  canvas.style.display = 'block';
  canvas.style.width = '100%';
  canvas.style.height = '100%';
  return canvas;
}

// Returns whether the background draws in software, where every frame the page animates costs
// CPU time (false without a background).
export function startPlasmaBackground(container, options = {}) {
  if (!container) return false;
  const canvas = createCanvas();
  const gl = canvas.getContext('webgl2', CONTEXT_ATTRIBUTES);
  if (!gl) return false;
  container.appendChild(canvas);
  try {
    const loop = new BackgroundLoop(container, canvas, gl, options);
    loop.start();
    return loop.drawsInSoftware;
  } catch (error) {
    // The wizard starts right after this call; a broken background must not stop it.
    console.error('[plasma] background stopped:', error);
    canvas.remove();
    return false;
  }
}
