// The page's own npm install holds the test-time packages too; these tests live outside ui/.
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
export const requireFromUi = createRequire(join(repoRoot, 'ui', 'package.json'));
