// GLSL ES 3.00 sources of the plasma: one full-viewport triangle and a ray-marched field.

export const VERTEX_SHADER = `#version 300 es
precision highp float;
in vec2 position;
in vec2 uv;
out vec2 vUv;
void main() {
  vUv = uv;
  gl_Position = vec4(position, 0.0, 1.0);
}
`;

export const FRAGMENT_SHADER = `#version 300 es
precision highp float;
uniform vec2 iResolution;
uniform float iTime;
uniform vec3 uCustomColor;
uniform float uUseCustomColor;
uniform float uSpeed;
uniform float uDirection;
uniform float uScale;
uniform float uOpacity;
uniform vec2 uMouse;
uniform float uMouseInteractive;
in vec2 vUv;
out vec4 fragColor;

vec3 sanitize(vec3 c) {
  return vec3(isnan(c.r) || isinf(c.r) ? 0.0 : c.r,
              isnan(c.g) || isinf(c.g) ? 0.0 : c.g,
              isnan(c.b) || isinf(c.b) ? 0.0 : c.b);
}

void main() {
  vec2 r = iResolution;
  vec2 m = 0.5 * r;
  vec2 f = (gl_FragCoord.xy - m) / uScale + m;
  if (uMouseInteractive >= 0.5) {
    f += (uMouse - m) * 0.0002 * length(f - m);
  }
  float T = iTime * uSpeed * uDirection;
  float d = 0.0;
  float z = 0.0;
  vec3 O = vec3(0.0);
  // 59 passes: the counter is raised before each test against 60.
  for (float i = 0.0; ++i < 60.0;) {
    vec3 p = z * normalize(vec3(f.x - 0.5 * r.x, f.y - 0.5 * r.y, r.y));
    p.z -= 4.0;
    vec3 S = p;
    d = p.y - T;
    p.x += 0.4 * (1.0 + p.y) * sin(d + 0.1 * p.x) * cos(0.34 * d + 0.05 * p.x);
    vec4 k = cos(p.y - T + vec4(0.0, 11.0, 33.0, 0.0));
    vec2 Q = p.xz * mat2(k.x, k.y, k.z, k.w);
    p.xz = Q;
    d = abs(sqrt(length(Q * Q)) - 0.25 * (5.0 + S.y)) / 3.0 + 0.0008;
    z += d;
    vec4 o = 1.0 + sin(S.y + 0.5 * p.z + S.z - length(S - p) + vec4(2.0, 1.0, 0.0, 8.0));
    O += o.w / d * o.xyz;
  }
  vec3 rgb = sanitize(tanh(O / 10000.0));
  float intensity = (rgb.r + rgb.g + rgb.b) / 3.0;
  vec3 color = uUseCustomColor >= 0.5 ? intensity * uCustomColor : rgb;
  fragColor = vec4(color, length(rgb) * uOpacity);
}
`;
