// Drawing-buffer size for a container: the fragment shader is the whole cost, so the
// device pixel ratio is capped at 2.

const MAX_PIXEL_RATIO = 2;

export function cappedPixelRatio(reported) {
  const ratio = typeof reported === 'number' && reported > 0 ? reported : 1;
  return Math.min(ratio, MAX_PIXEL_RATIO);
}

// CSS size of the container (fractions dropped, at least 1 x 1) times the capped ratio,
// in whole device pixels.
export function drawingBufferSize(cssWidth, cssHeight, pixelRatio) {
  const w = Math.max(1, Math.floor(cssWidth) || 0);
  const h = Math.max(1, Math.floor(cssHeight) || 0);
  return { width: Math.floor(w * pixelRatio), height: Math.floor(h * pixelRatio) };
}

// The full size cut to a share of it (the canvas is stretched back), still at least 1 x 1.
export function scaledBufferSize(full, share) {
  return { width: Math.max(1, Math.floor(full.width * share)), height: Math.max(1, Math.floor(full.height * share)) };
}
