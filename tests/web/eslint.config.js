// The tests' own scripts: ESLint's recommended rules, as ES modules run by node, whose
// page.evaluate callbacks run in the browser beside the page's own WebPage and emscripten's GL.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['*.mjs'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'module',
      globals: { ...globals.node, ...globals.browser, WebPage: 'readonly', GL: 'readonly' },
    },
  },
];
