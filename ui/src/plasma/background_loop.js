// The life of a running background: the frame loop, the size of the drawing buffer, and the
// stops while hidden or while the context is lost. States: running (a frame request is
// pending), still because hidden, still because lost; with reduced motion only single frames
// are requested, each drawing the same image at time 0. While animating, the drawing buffer
// shrinks when frames are slow (see render_scale.js), and on a renderer that draws in software
// the loop rests between frames (see frame_pacer.js).

import { plasmaSettings } from './settings.js';
import { shaderTime } from './timing.js';
import { cappedPixelRatio, drawingBufferSize, scaledBufferSize } from './drawing_buffer.js';
import { createPlasmaRenderer } from './renderer.js';
import { RenderScale, isSoftwareRenderer, rendererName } from './render_scale.js';
import { FramePacer } from './frame_pacer.js';

const REDUCED_MOTION = '(prefers-reduced-motion: reduce)';

export class BackgroundLoop {
  #container;
  #canvas;
  #gl;
  #settings;
  #t0;
  #pixelRatio;
  #uniforms;
  #motionQuery;
  #animating;
  #renderer;
  #lost;
  #visible;
  #frameRequest;
  #onFrame;
  #software;
  #scale;
  #pacer;
  #restTimer = 0;
  // Paced, the frame just drawn: the next frame request only measures its cost, without drawing.
  #drawnAt = null;
  // The last frame drawn: unpaced, the gap to the next one is a frame's cost; paced, it shows
  // how late frames come after a rest.
  #lastDrawAt = null;

  constructor(container, canvas, gl, options) {
    this.#container = container;
    this.#canvas = canvas;
    this.#gl = gl;
    this.#settings = plasmaSettings(options);
    this.#t0 = performance.now();
    this.#pixelRatio = cappedPixelRatio(window.devicePixelRatio);
    this.#uniforms = { ...this.#settings.uniforms, iResolution: [1, 1] };
    this.#motionQuery = window.matchMedia?.(REDUCED_MOTION) ?? null;
    this.#animating = !this.#motionQuery?.matches;
    this.#renderer = createPlasmaRenderer(gl, this.#uniforms);
    this.#lost = false;
    this.#visible = true;
    this.#frameRequest = 0;
    this.#onFrame = (timestamp) => this.drawFrame(timestamp);
    this.#software = isSoftwareRenderer(rendererName(gl));
    const adaptive = !this.#settings.renderScale;
    this.#scale = adaptive ? new RenderScale({ software: this.#software }) : null;
    this.#pacer = adaptive && this.#software ? new FramePacer() : null;
  }

  get drawsInSoftware() {
    return this.#software;
  }

  start() {
    this.listen();
    this.resize();
    new ResizeObserver(() => this.resize()).observe(this.#container);
    new IntersectionObserver((entries) => this.onVisibility(entries), { threshold: 0 }).observe(this.#container);
    this.requestFrame();
  }

  listen() {
    this.#canvas.addEventListener('webglcontextlost', (event) => this.onContextLost(event));
    this.#canvas.addEventListener('webglcontextrestored', () => this.onContextRestored());
    this.#motionQuery?.addEventListener?.('change', (query) => this.onMotionPreference(query));
    if (this.#settings.mouseInteractive) {
      this.#container.addEventListener('pointermove', (event) => this.onPointerMove(event));
    }
  }

  drawFrame(timestamp) {
    this.#frameRequest = 0;
    if (this.#lost || !this.#visible || !this.#renderer) return;
    if (this.#pacer && this.#drawnAt !== null && this.restAfterFrame(timestamp)) return;
    if (this.#animating) this.timeFrame(timestamp);
    const seconds = this.#animating ? (timestamp - this.#t0) * 0.001 : 0;
    this.#renderer.draw(shaderTime(seconds, this.#settings.pingpong));
    if (!this.#animating) return;
    if (this.#pacer) this.#drawnAt = timestamp;
    this.#frameRequest = requestAnimationFrame(this.#onFrame);
  }

  timeFrame(timestamp) {
    const since = this.#lastDrawAt === null ? null : timestamp - this.#lastDrawAt;
    this.#lastDrawAt = timestamp;
    if (since === null) return;
    if (this.#pacer) this.#pacer.drawn(since);
    else if (this.#scale?.frame(since)) this.resize();
  }

  // The browser is ready for another frame: the last one cost the time since it was drawn.
  // Returns whether the loop rests; with no time to rest, this frame is drawn at once.
  restAfterFrame(timestamp) {
    const cost = timestamp - this.#drawnAt;
    this.#drawnAt = null;
    if (this.#scale.frame(cost)) this.resize();
    const rest = this.#pacer.restAfter(cost);
    if (rest <= 0) return false;
    this.#restTimer = setTimeout(() => {
      this.#restTimer = 0;
      this.#frameRequest = requestAnimationFrame(this.#onFrame);
    }, rest);
    return true;
  }

  requestFrame() {
    if (this.#lost || !this.#visible) return;
    this.stopFrames();
    this.#frameRequest = requestAnimationFrame(this.#onFrame);
  }

  // After a stop the gap to the next frame says nothing about the cost of drawing.
  stopFrames() {
    cancelAnimationFrame(this.#frameRequest);
    clearTimeout(this.#restTimer);
    this.#frameRequest = 0;
    this.#restTimer = 0;
    this.#drawnAt = null;
    this.#lastDrawAt = null;
  }

  setUniform(name, value) {
    this.#uniforms[name] = value;
    this.#renderer?.set(name, value);
  }

  resize() {
    const box = this.#container.getBoundingClientRect();
    // A still frame is drawn once, so it keeps the full size whatever the renderer.
    const share = this.#settings.renderScale ?? (this.#animating ? this.#scale.value : 1);
    const size = scaledBufferSize(drawingBufferSize(box.width, box.height, this.#pixelRatio), share);
    const canvas = this.#canvas;
    const changed = canvas.width !== size.width || canvas.height !== size.height;
    if (changed) {
      canvas.width = size.width;
      canvas.height = size.height;
    }
    this.setUniform('iResolution', [this.#gl.drawingBufferWidth, this.#gl.drawingBufferHeight]);
    // A new size clears the canvas; a running loop repaints on its next frame anyway.
    if (changed && !this.#animating) this.requestFrame();
  }

  onVisibility(entries) {
    const wasVisible = this.#visible;
    this.#visible = entries[entries.length - 1].isIntersecting;
    if (this.#visible && !wasVisible) this.requestFrame();
  }

  onContextLost(event) {
    event.preventDefault(); // lets the browser restore the context
    this.#lost = true;
    this.stopFrames();
    this.#renderer = null;
  }

  onContextRestored() {
    this.#lost = false;
    // The old program, buffer and vertex array died with the old context.
    this.#renderer = createPlasmaRenderer(this.#gl, this.#uniforms);
    this.resize();
    this.requestFrame();
  }

  onMotionPreference(query) {
    this.#animating = !query.matches;
    this.resize();
    this.requestFrame();
  }

  onPointerMove(event) {
    const box = this.#container.getBoundingClientRect();
    this.setUniform('uMouse', [event.clientX - box.left, event.clientY - box.top]);
  }
}
