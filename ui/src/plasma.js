// Animated plasma behind the wizard: one WebGL 2 canvas inside the given container.
// Decoration only: without WebGL 2 nothing is added and the page keeps its plain background.

import { plasmaSettings } from './plasma/settings.js';
import { shaderTime } from './plasma/timing.js';
import { cappedPixelRatio, drawingBufferSize } from './plasma/drawing_buffer.js';
import { CONTEXT_ATTRIBUTES, createPlasmaRenderer } from './plasma/renderer.js';

export { parseColor, plasmaSettings } from './plasma/settings.js';
export { pingpongTime, shaderTime } from './plasma/timing.js';
export { cappedPixelRatio, drawingBufferSize } from './plasma/drawing_buffer.js';

const REDUCED_MOTION = '(prefers-reduced-motion: reduce)';

function createCanvas() {
  const canvas = document.createElement('canvas');
  canvas.style.display = 'block';
  canvas.style.width = '100%';
  canvas.style.height = '100%';
  return canvas;
}

export function startPlasmaBackground(container, options = {}) {
  if (!container) return;
  const canvas = createCanvas();
  const gl = canvas.getContext('webgl2', CONTEXT_ATTRIBUTES);
  if (!gl) return;
  container.appendChild(canvas);
  try {
    runBackground(container, canvas, gl, plasmaSettings(options));
  } catch (error) {
    // The wizard starts right after this call; a broken background must not stop it.
    console.error('[plasma] background stopped:', error);
    canvas.remove();
  }
}

function runBackground(container, canvas, gl, settings) {
  const t0 = performance.now();
  const pixelRatio = cappedPixelRatio(window.devicePixelRatio);
  const uniforms = { ...settings.uniforms, iResolution: [1, 1] };
  const motionQuery = window.matchMedia ? window.matchMedia(REDUCED_MOTION) : null;
  let animating = !motionQuery?.matches;
  let renderer = createPlasmaRenderer(gl, uniforms);
  let lost = false;
  let visible = true;
  let frameRequest = 0;

  const setUniform = (name, value) => {
    uniforms[name] = value;
    renderer?.set(name, value);
  };

  // With reduced motion every frame is the same still image at time 0, drawn once per need.
  function onFrame(timestamp) {
    frameRequest = 0;
    if (lost || !visible || !renderer) return;
    const seconds = animating ? (timestamp - t0) * 0.001 : 0;
    renderer.draw(shaderTime(seconds, settings.pingpong));
    if (animating) frameRequest = requestAnimationFrame(onFrame);
  }

  function requestFrame() {
    if (lost || !visible) return;
    cancelAnimationFrame(frameRequest);
    frameRequest = requestAnimationFrame(onFrame);
  }

  function resize() {
    const box = container.getBoundingClientRect();
    const size = drawingBufferSize(box.width, box.height, pixelRatio);
    const changed = canvas.width !== size.width || canvas.height !== size.height;
    if (changed) {
      canvas.width = size.width;
      canvas.height = size.height;
    }
    setUniform('iResolution', [gl.drawingBufferWidth, gl.drawingBufferHeight]);
    // A new size clears the canvas; a running loop repaints on its next frame anyway.
    if (changed && !animating) requestFrame();
  }

  function onVisibility(entries) {
    const wasVisible = visible;
    visible = entries[entries.length - 1].isIntersecting;
    if (visible && !wasVisible) requestFrame();
  }

  canvas.addEventListener('webglcontextlost', (event) => {
    event.preventDefault();
    lost = true;
    cancelAnimationFrame(frameRequest);
    frameRequest = 0;
    renderer = null;
  });
  canvas.addEventListener('webglcontextrestored', () => {
    lost = false;
    // The old program, buffer and vertex array died with the old context.
    renderer = createPlasmaRenderer(gl, uniforms);
    resize();
    requestFrame();
  });
  motionQuery?.addEventListener?.('change', (query) => {
    animating = !query.matches;
    requestFrame();
  });
  if (settings.mouseInteractive) {
    container.addEventListener('pointermove', (event) => {
      const box = container.getBoundingClientRect();
      setUniform('uMouse', [event.clientX - box.left, event.clientY - box.top]);
    });
  }

  resize();
  new ResizeObserver(resize).observe(container);
  new IntersectionObserver(onVisibility, { threshold: 0 }).observe(container);
  requestFrame();
}
