// The page's settings for the background and the uniform values they become.

const DEFAULTS = {
  color: '#B497CF',
  speed: 1,
  direction: 'forward',
  scale: 1,
  opacity: 1,
  mouseInteractive: false,
};

// A colour the set-up cannot read still tints, with a warm orange, so the fault is visible.
const UNPARSABLE_COLOR = [1, 0.5, 0.2];
const HEX_COLOR = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i;

// Six hexadecimal digits, with or without "#", in either case -> channels 0..1.
export function parseColor(text) {
  const match = typeof text === 'string' ? HEX_COLOR.exec(text) : null;
  if (!match) return UNPARSABLE_COLOR.slice();
  return match.slice(1).map((pair) => parseInt(pair, 16) / 255);
}

function finiteOr(value, fallback) {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

function colorUniforms(color) {
  if (color === '') return { uCustomColor: [1, 1, 1], uUseCustomColor: 0 };
  return { uCustomColor: parseColor(color), uUseCustomColor: 1 };
}

// A fixed share of the full drawing-buffer size, for pictures and measurements that must not
// depend on the machine's speed; none (the default) lets the frame clock choose.
function fixedRenderScale(value) {
  return typeof value === 'number' && value > 0 && value <= 1 ? value : null;
}

// Missing or non-numeric values take the page's defaults, so a bad option cannot blank the field.
export function plasmaSettings(options = {}) {
  const given = { ...DEFAULTS, ...options };
  const color = given.color ?? DEFAULTS.color;
  const mouseInteractive = given.mouseInteractive === true;
  return {
    pingpong: given.direction === 'pingpong',
    mouseInteractive,
    renderScale: fixedRenderScale(given.renderScale),
    uniforms: {
      ...colorUniforms(color),
      uSpeed: 0.4 * finiteOr(given.speed, DEFAULTS.speed),
      uDirection: given.direction === 'reverse' ? -1 : 1,
      uScale: finiteOr(given.scale, DEFAULTS.scale),
      uOpacity: finiteOr(given.opacity, DEFAULTS.opacity),
      uMouse: [0, 0],
      uMouseInteractive: mouseInteractive ? 1 : 0,
    },
  };
}
