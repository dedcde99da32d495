// Shader time from the seconds elapsed since set-up.

const PINGPONG_HALF_PERIOD = 10;

// Eased back and forth: 0 -> 10 over the first 10 s (smoothstep), back to 0 over the next 10 s.
// A floored modulo keeps the curve continuous for the small negative times a first frame can
// carry (its timestamp may precede set-up).
export function pingpongTime(seconds) {
  const half = Math.floor(seconds / PINGPONG_HALF_PERIOD);
  const u = seconds - half * PINGPONG_HALF_PERIOD;
  const w = u / PINGPONG_HALF_PERIOD;
  const eased = w * w * (3 - 2 * w);
  const rising = half % 2 === 0;
  return PINGPONG_HALF_PERIOD * (rising ? eased : 1 - eased);
}

export function shaderTime(seconds, pingpong) {
  return pingpong ? pingpongTime(seconds) : seconds;
}
