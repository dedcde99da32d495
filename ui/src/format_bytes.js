// Free-space text for a drive card. Dividing by a power of two is exact, and toFixed rounds
// the exact quotient with halves going up, so the shown figure is the correctly rounded one.
const units = [
  { size: 2 ** 40, decimals: 1, unit: 'TB' },
  { size: 2 ** 30, decimals: 1, unit: 'GB' },
  { size: 2 ** 20, decimals: 0, unit: 'MB' },
];

export function formatBytes(bytes) {
  const match = units.find(({ size }) => bytes >= size);
  if (match) return `${(bytes / match.size).toFixed(match.decimals)} ${match.unit}`;
  return `${(bytes / 1024).toFixed(0)} KB`;
}
