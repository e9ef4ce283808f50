// The tests' own scripts and the page's (platform/web/*.js) through ESLint, as
// eslint.config.js sets it: any problem fails.
// Usage: node lint.mjs
import * as h from './harness.mjs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

let ESLint = null;
try {
  ({ ESLint } = await import('eslint'));
} catch {
  h.SkipForPackage('no eslint in tests/web/node_modules (npm ci there)');
}
const here = dirname(fileURLToPath(import.meta.url));
// From the repository's top, so that the page's scripts lie within ESLint's base path.
const eslint = new ESLint({ cwd: join(here, '..', '..'),
                            overrideConfigFile: join(here, 'eslint.config.js') });
const results = await eslint.lintFiles(['tests/web/*.mjs', 'tests/web/eslint.config.js',
                                        'platform/web/*.js']);
const problems = results.reduce((n, r) => n + r.errorCount + r.warningCount, 0);
if (problems > 0) {
  console.log((await eslint.loadFormatter('stylish')).format(results));
  process.exit(1);
}
console.log(`lint: ${results.length} scripts, no problem`);
