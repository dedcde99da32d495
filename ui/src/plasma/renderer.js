// Everything that belongs to one WebGL 2 context: program, triangle, uniforms, one draw.
// A restored context needs a fresh renderer; nothing here outlives its context.

import { VERTEX_SHADER, FRAGMENT_SHADER } from './shaders.js';

// Clip-space position and texture coordinate per vertex; counter-clockwise.
const TRIANGLE = new Float32Array([
  -1, -1, 0, 0,
  3, -1, 2, 0,
  -1, 3, 0, 2,
]);
const FLOATS_PER_VERTEX = 4;

export const CONTEXT_ATTRIBUTES = {
  alpha: true,
  premultipliedAlpha: false,
  depth: true,
  stencil: false,
  antialias: false,
  preserveDrawingBuffer: false,
};

function compileShader(gl, type, source) {
  const shader = gl.createShader(type);
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (gl.getShaderParameter(shader, gl.COMPILE_STATUS)) return shader;
  const kind = type === gl.VERTEX_SHADER ? 'vertex' : 'fragment';
  console.error(`[plasma] ${kind} shader failed to compile:\n${gl.getShaderInfoLog(shader)}`);
  gl.deleteShader(shader);
  return null;
}

function linkProgram(gl) {
  const vertex = compileShader(gl, gl.VERTEX_SHADER, VERTEX_SHADER);
  const fragment = compileShader(gl, gl.FRAGMENT_SHADER, FRAGMENT_SHADER);
  if (!vertex || !fragment) return null;
  const program = gl.createProgram();
  gl.attachShader(program, vertex);
  gl.attachShader(program, fragment);
  gl.linkProgram(program);
  gl.deleteShader(vertex);
  gl.deleteShader(fragment);
  if (gl.getProgramParameter(program, gl.LINK_STATUS)) return program;
  console.error(`[plasma] shader program failed to link:\n${gl.getProgramInfoLog(program)}`);
  gl.deleteProgram(program);
  return null;
}

function bindAttribute(gl, program, name, offsetFloats) {
  // The fragment shader ignores `uv`, so a compiler may drop it; that is not an error.
  const location = gl.getAttribLocation(program, name);
  if (location < 0) return;
  gl.enableVertexAttribArray(location);
  const stride = FLOATS_PER_VERTEX * 4;
  gl.vertexAttribPointer(location, 2, gl.FLOAT, false, stride, offsetFloats * 4);
}

function createTriangle(gl, program) {
  const vertexArray = gl.createVertexArray();
  gl.bindVertexArray(vertexArray);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, TRIANGLE, gl.STATIC_DRAW);
  bindAttribute(gl, program, 'position', 0);
  bindAttribute(gl, program, 'uv', 2);
  return vertexArray;
}

function setUniform(gl, location, value) {
  if (location === null) return;
  if (!Array.isArray(value)) gl.uniform1f(location, value);
  else if (value.length === 2) gl.uniform2f(location, value[0], value[1]);
  else gl.uniform3f(location, value[0], value[1], value[2]);
}

function applyRenderState(gl) {
  gl.clearColor(0, 0, 0, 0);
  gl.enable(gl.DEPTH_TEST);
  gl.depthFunc(gl.LEQUAL);
  gl.depthMask(true);
  gl.enable(gl.CULL_FACE);
  gl.cullFace(gl.BACK);
  gl.frontFace(gl.CCW);
  gl.disable(gl.BLEND);
}

// Returns null when the shaders do not build (the log is already on the console).
// `uniforms` holds the initial value of every uniform except iTime; only what changes is
// uploaded again later.
export function createPlasmaRenderer(gl, uniforms) {
  const program = linkProgram(gl);
  if (!program) return null;
  gl.useProgram(program);
  const vertexArray = createTriangle(gl, program);
  const locations = new Map();
  const set = (name, value) => {
    if (!locations.has(name)) locations.set(name, gl.getUniformLocation(program, name));
    setUniform(gl, locations.get(name), value);
  };
  for (const [name, value] of Object.entries(uniforms)) set(name, value);
  applyRenderState(gl);

  return {
    set,
    draw(time) {
      set('iTime', time);
      gl.viewport(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight);
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
      gl.bindVertexArray(vertexArray);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
    },
  };
}
