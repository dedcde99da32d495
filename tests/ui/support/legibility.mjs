// Worst WCAG contrast of everything a user must read or find on the current step, measured on
// the page's own pixels: the text and icons are hidden, the page is captured, and each text
// colour is painted (with its opacity) over every pixel behind its lines. Controls are measured
// by their edge (border, or fill where they have no border) against the pixels just outside.
import { requireFromUi } from './ui_packages.mjs';
import { contrastRatio, paintedOver, parseCssColor } from './contrast.mjs';

const { PNG } = requireFromUi('pngjs');

export const BODY_TEXT = 4.5;
export const LARGE_TEXT = 3.0;
export const GRAPHICS = 3.0;
const RING = 3;

// Runs in the page: what to measure, with the rectangles that show it.
function inventory() {
  const visible = (rect) => rect.width > 0 && rect.height > 0;
  const alphaOf = (color) => {
    const numbers = color.match(/[\d.]+/g) ?? [];
    return numbers.length > 3 ? Number(numbers[3]) : 1;
  };
  const opacityOf = (element) => {
    let opacity = 1;
    for (let e = element; e; e = e.parentElement) opacity *= Number(getComputedStyle(e).opacity);
    return opacity;
  };
  // The part of a rectangle that scrolling panels and the window leave in view; content is
  // clipped at the inside of a panel's borders.
  const clipped = (rect, element) => {
    let { left, top, right, bottom } = rect;
    for (let e = element.parentElement; e; e = e.parentElement) {
      if (getComputedStyle(e).overflow === 'visible') continue;
      const box = e.getBoundingClientRect();
      const [inLeft, inTop] = [box.left + e.clientLeft, box.top + e.clientTop];
      [left, top] = [Math.max(left, inLeft), Math.max(top, inTop)];
      [right, bottom] = [Math.min(right, inLeft + e.clientWidth), Math.min(bottom, inTop + e.clientHeight)];
    }
    [left, top, right, bottom] = [Math.max(left, 0), Math.max(top, 0), Math.min(right, innerWidth), Math.min(bottom, innerHeight)];
    return { x: left, y: top, width: right - left, height: bottom - top };
  };
  const nameOf = (e) => {
    if (e.id) return `#${e.id}`;
    const owner = e.closest('[id]');
    return `${owner ? `#${owner.id} ` : ''}${[e.tagName.toLowerCase(), ...e.classList].join('.')}`;
  };
  // Disabled controls are exempt: they cannot be used until the step makes them usable.
  const shownOnStep = (e) =>
    (e.closest('.step.active') || e.closest('.window-controls')) && !e.closest('button:disabled') && opacityOf(e) > 0;
  // The colour an element is painted on where the page is flat (a high-contrast theme paints
  // solid system colours and no images): the nearest background that is not transparent.
  const flatBehind = (element) => {
    for (let e = element; e; e = e.parentElement) {
      const color = getComputedStyle(e).backgroundColor;
      if (alphaOf(color) > 0) return color;
    }
    return 'rgb(255, 255, 255)';
  };
  const target = (element, name, kind, color, rects, ring = false) =>
    ({ name, kind, color, opacity: opacityOf(element), rects, ring, behind: flatBehind(ring ? element.parentElement : element) });

  function textTargets() {
    const linesOf = new Map();
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const element = node.parentElement;
      if (!node.textContent.trim() || !shownOnStep(element) || element.closest('svg')) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      const rects = [...range.getClientRects()].map((r) => clipped(r, element)).filter(visible);
      if (rects.length) linesOf.set(element, [...(linesOf.get(element) ?? []), ...rects]);
    }
    return [...linesOf].map(([element, rects]) => {
      const style = getComputedStyle(element);
      const size = parseFloat(style.fontSize);
      const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
      return target(element, nameOf(element), large ? 'large text' : 'text', style.color, rects);
    });
  }

  function iconTargets() {
    return [...document.querySelectorAll('svg')].filter(shownOnStep).map((icon) =>
      target(icon, `${nameOf(icon.parentElement)} icon`, 'icon', getComputedStyle(icon).color, [clipped(icon.getBoundingClientRect(), icon)]));
  }

  // A button that holds only an icon is found by its icon.
  function edgeTargets() {
    const controls = [...document.querySelectorAll('button, [role="radio"], [role="checkbox"], .checkbox')];
    return controls
      .filter((c) => shownOnStep(c) && !c.matches(':disabled') && !(c.matches('button') && !c.textContent.trim()))
      .map((control) => {
        const style = getComputedStyle(control);
        const bordered = parseFloat(style.borderTopWidth) > 0 && alphaOf(style.borderTopColor) > 0;
        const edge = bordered ? style.borderTopColor : style.backgroundColor;
        return target(control, `${nameOf(control)} edge`, 'edge', edge, [clipped(control.getBoundingClientRect(), control)], true);
      });
  }

  return [...textTargets(), ...iconTargets(), ...edgeTargets()].filter((t) => t.rects.every(visible));
}

const HIDE_CONTENT = '* { -webkit-text-fill-color: transparent !important; caret-color: transparent !important; } svg { visibility: hidden !important; }';

async function captureWithoutContent(page) {
  const style = await page.addStyleTag({ content: HIDE_CONTENT });
  const shot = await page.screenshot({ animations: 'disabled' });
  await style.evaluate((element) => element.remove());
  return PNG.sync.read(shot);
}

function* pixelsInside(image, { x, y, width, height }) {
  // The pixels whose centres lie inside.
  const [x0, y0] = [Math.ceil(x - 0.5), Math.ceil(y - 0.5)];
  const [x1, y1] = [Math.min(image.width, Math.ceil(x + width - 0.5)), Math.min(image.height, Math.ceil(y + height - 0.5))];
  for (let py = Math.max(0, y0); py < y1; py++) {
    for (let px = Math.max(0, x0); px < x1; px++) yield [pixelAt(image, px, py), px, py];
  }
}

// The band RING pixels wide just outside a rectangle.
function* pixelsAround(image, { x, y, width, height }) {
  const outer = { x: x - RING, y: y - RING, width: width + 2 * RING, height: height + 2 * RING };
  const [left, top, right, bottom] = [Math.floor(x), Math.floor(y), Math.ceil(x + width), Math.ceil(y + height)];
  const [x0, y0] = [Math.floor(outer.x), Math.floor(outer.y)];
  for (let py = Math.max(0, y0); py < Math.min(image.height, Math.ceil(outer.y + outer.height)); py++) {
    for (let px = Math.max(0, x0); px < Math.min(image.width, Math.ceil(outer.x + outer.width)); px++) {
      if (px >= left && px < right && py >= top && py < bottom) continue;
      yield [pixelAt(image, px, py), px, py];
    }
  }
}

function pixelAt(image, x, y) {
  const at = (y * image.width + x) * 4;
  return [image.data[at], image.data[at + 1], image.data[at + 2]];
}

const thresholdOf = (kind) => (kind === 'text' ? BODY_TEXT : kind === 'large text' ? LARGE_TEXT : GRAPHICS);

function* behindTarget(image, target) {
  if (!image) {
    yield [parseCssColor(target.behind), null, null];
    return;
  }
  for (const rect of target.rects) yield* target.ring ? pixelsAround(image, rect) : pixelsInside(image, rect);
}

// Every target of the current step with its worst ratio, the worst first. `flat` takes what is
// behind each from the styles instead of the pixels: a high-contrast theme forces the colour of
// text, so it cannot be hidden for a capture, and paints no pictures that styles would miss.
export async function measureStep(page, { flat = false } = {}) {
  const targets = await page.evaluate(inventory);
  const image = flat ? null : await captureWithoutContent(page);
  const figures = targets.map((target) => {
    const [r, g, b, alpha] = parseCssColor(target.color);
    const color = [r, g, b, alpha * target.opacity];
    let worst = Infinity;
    let at = null;
    for (const [under, x, y] of behindTarget(image, target)) {
      const ratio = contrastRatio(paintedOver(color, under), under);
      if (ratio < worst) [worst, at] = [ratio, [x, y]];
    }
    const needed = thresholdOf(target.kind);
    return { name: target.name, kind: target.kind, ratio: worst, at, needed, ok: worst >= needed };
  });
  return figures.sort((a, b) => a.ratio / a.needed - b.ratio / b.needed);
}

// Replaces the live background with a still picture (RGBA, base64) drawn to fill the window.
export async function showStillBackground(page, { width, height, base64 }) {
  await page.evaluate(({ w, h, data }) => {
    const bytes = Uint8ClampedArray.from(atob(data), (c) => c.charCodeAt(0));
    const canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    canvas.style.cssText = 'display:block;width:100%;height:100%';
    canvas.getContext('2d').putImageData(new ImageData(bytes, w, h), 0, 0);
    document.getElementById('plasmaBg').replaceChildren(canvas);
  }, { w: width, h: height, data: base64 });
}
