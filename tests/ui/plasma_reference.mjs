// The plasma's fragment colour computed on the CPU in double precision, written from the
// algorithm (not from the shader source), for comparison with read-back pixels.

const length2 = (x, y) => Math.hypot(x, y);

function marchColor(fx, fy, r, T) {
  const dirLength = Math.hypot(fx - 0.5 * r[0], fy - 0.5 * r[1], r[1]);
  const dir = [(fx - 0.5 * r[0]) / dirLength, (fy - 0.5 * r[1]) / dirLength, r[1] / dirLength];
  let z = 0;
  const O = [0, 0, 0];
  for (let pass = 0; pass < 59; pass++) {
    const p = [z * dir[0], z * dir[1], z * dir[2] - 4];
    const S = [...p];
    let d = p[1] - T;
    p[0] += 0.4 * (1 + p[1]) * Math.sin(d + 0.1 * p[0]) * Math.cos(0.34 * d + 0.05 * p[0]);
    const theta = p[1] - T;
    const [k1, k2, k3, k4] = [0, 11, 33, 0].map((phase) => Math.cos(theta + phase));
    const [q1, q2] = [k1 * p[0] + k2 * p[2], k3 * p[0] + k4 * p[2]];
    p[0] = q1;
    p[2] = q2;
    d = Math.abs(Math.pow(q1 ** 4 + q2 ** 4, 0.25) - 0.25 * (5 + S[1])) / 3 + 0.0008;
    z += d;
    const shared = S[1] + 0.5 * p[2] + S[2] - Math.hypot(S[0] - p[0], S[1] - p[1], S[2] - p[2]);
    const o = [2, 1, 0, 8].map((phase) => 1 + Math.sin(shared + phase));
    for (let c = 0; c < 3; c++) O[c] += (o[3] / d) * o[c];
  }
  return O.map((channel) => Math.tanh(channel / 10000));
}

// u: the uniform values; (x, y) a pixel of the drawing buffer, origin bottom-left.
// Returns RGBA in 0..1 as an 8-bit buffer stores it (clamped).
export function referencePixel(x, y, u) {
  const r = u.iResolution;
  const m = [0.5 * r[0], 0.5 * r[1]];
  let fx = (x + 0.5 - m[0]) / u.uScale + m[0];
  let fy = (y + 0.5 - m[1]) / u.uScale + m[1];
  if (u.uMouseInteractive >= 0.5) {
    const bend = 0.0002 * length2(fx - m[0], fy - m[1]);
    fx += (u.uMouse[0] - m[0]) * bend;
    fy += (u.uMouse[1] - m[1]) * bend;
  }
  const rgb = marchColor(fx, fy, r, u.iTime * u.uSpeed * u.uDirection);
  const intensity = (rgb[0] + rgb[1] + rgb[2]) / 3;
  const color = u.uUseCustomColor >= 0.5 ? u.uCustomColor.map((c) => intensity * c) : rgb;
  const alpha = Math.hypot(...rgb) * u.uOpacity;
  return [...color, alpha].map((value) => Math.min(1, Math.max(0, value)));
}
