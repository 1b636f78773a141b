// The program as the build puts it inside the page (tools/stamp-web.py): every
// byte value, alone and before each digit, read back as the page's head reads
// it, and nothing in it that would end the script or change it in the page.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

// Every byte, then every byte before each digit and before the end.
const bytes = [];
for (let value = 0; value < 256; value++) {
  bytes.push(value);
}
for (let value = 0; value < 256; value++) {
  for (const digit of '0123456789') {
    bytes.push(value, digit.charCodeAt(0));
  }
}
bytes.push(0, 256 - 16);

function stamped(program) {
  const script = `
import json, runpy, sys
stamp = runpy.run_path(sys.argv[1])
program = bytes(json.loads(sys.stdin.read()))
print(json.dumps({"text": stamp["program_string"](program), "shift": stamp["PROGRAM_SHIFT"]}))
`;
  const output = execFileSync('python3', ['-c', script, join(repoRoot, 'tools', 'stamp-web.py')],
    { input: JSON.stringify(program) });
  return JSON.parse(output.toString());
}

test('the program inside the page reads back byte for byte', () => {
  const { text, shift } = stamped(bytes);
  assert.doesNotMatch(text, /[<\n\r\0\u2028\u2029]/, 'nothing that ends the script, a line or a string');
  // As the page's head reads it (index.html): the string literal, then each character less the shift.
  const literal = new Function(`"use strict"; return "${text}";`)();
  const read = Array.from(literal, (character) => (character.charCodeAt(0) - shift) & 255);
  assert.deepEqual(read, bytes);
});
