// The tests' own scripts through ESLint, as eslint.config.js sets it: any problem fails.
// Usage: node lint.mjs
import * as h from './harness.mjs';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

let ESLint = null;
try {
  ({ ESLint } = await import('eslint'));
} catch {
  h.SkipOrFail('no eslint in tests/web/node_modules (npm ci there installs it)');
}
const here = dirname(fileURLToPath(import.meta.url));
const eslint = new ESLint({ cwd: here });
const results = await eslint.lintFiles(['*.mjs', 'eslint.config.js']);
const problems = results.reduce((n, r) => n + r.errorCount + r.warningCount, 0);
if (problems > 0) {
  console.log((await eslint.loadFormatter('stylish')).format(results));
  process.exit(1);
}
console.log(`lint: ${results.length} scripts, no problem`);
