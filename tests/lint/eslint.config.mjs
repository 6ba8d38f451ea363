// ESLint over the project's JavaScript: the companion page (site/), the browser tests and the Node
// scripts. scripts/check runs it from the repository root:
//   tests/lint/node_modules/.bin/eslint --config tests/lint/eslint.config.mjs
import js from '@eslint/js';
import globals from 'globals';

const FILES = ['site/**/*.js', 'site/**/*.mjs', 'tests/browser/**/*.mjs', 'scripts/lib/**/*.mjs'];

export default [
  {
    ignores: ['**/node_modules/**', 'build/**', 'dist/**'],
  },
  {
    files: FILES,
    ...js.configs.recommended,
  },
  {
    files: FILES,
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      // Mistakes the recommended set lets through.
      // A rest pattern may leave out the members it names ({ instance, ...item }).
      'no-unused-vars': ['error', { argsIgnorePattern: '^_', caughtErrors: 'none', ignoreRestSiblings: true }],
      'no-var': 'error',
      'prefer-const': 'error',
      eqeqeq: ['error', 'always', { null: 'ignore' }],
      'no-implicit-globals': 'error',
    },
  },
  // The page runs in the browser. Its modules import what they use.
  {
    files: ['site/**/*.mjs', 'site/**/*.js'],
    languageOptions: { ecmaVersion: 2023, sourceType: 'module', globals: { ...globals.browser } },
  },
  // The tests and scripts run in Node; the functions the tests hand to the browser (page.evaluate)
  // run in the page, so the browser's names are known there too.
  {
    files: ['tests/browser/**/*.mjs', 'scripts/lib/**/*.mjs'],
    languageOptions: { ecmaVersion: 2023, sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
  },
];
