// WCAG 2 relative luminance and contrast ratio, for 8-bit sRGB colours.
const linear = (c) => {
  const v = c / 255;
  return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
};

export const luminance = ([r, g, b]) => 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);

export function contrastRatio(a, b) {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// A colour with alpha (0..1) as the browser paints it over an opaque one.
export const paintedOver = ([r, g, b, alpha], under) => [r, g, b].map((c, i) => alpha * c + (1 - alpha) * under[i]);

// "rgb(1, 2, 3)" or "rgba(1, 2, 3, 0.5)" -> [r, g, b, alpha].
export function parseCssColor(text) {
  const numbers = text.match(/[\d.]+/g)?.map(Number) ?? [];
  if (numbers.length < 3) throw new Error(`unreadable colour ${text}`);
  return [numbers[0], numbers[1], numbers[2], numbers[3] ?? 1];
}
