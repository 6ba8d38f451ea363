// Reads a preset text by the rules the plugin's import applies, before the page sends it, to name the
// first line the plugin would refuse and why (the plugin itself only says that it refused the text).
// Pure: used by the import action.
import { cleaned_name } from './preset_text.js';

const ITEMS_MAX = 64;
const ID_MAX = 999999;
const COLOR_FIELDS = [['TEAM', 0, 1], ['PRIMARY', 0, 255], ['ACCENT', 0, 255]];
const ITEM_FIELDS = [['TEAM', 0, 1], ['SLOT', -1, 63], ['PRODUCT', 0, ID_MAX], ['PAINT', 0, ID_MAX],
                     ['TEAM_EDITION', 0, ID_MAX], ['EDITION', 0, ID_MAX]];
const INT32_MIN = -(2 ** 31);
const INT32_MAX = 2 ** 31 - 1;

function shown(text) {
  return JSON.stringify(text.length > 24 ? text.slice(0, 24) + '\u2026' : text);
}

// The fields after a keyword (`rest` holds the keyword's own space already cut off), read as the
// plugin reads them: spaces before each number, then an optional minus sign and digits, then a space
// or the end. Returns the numbers, or the reason the line is refused.
function read_fields(rest, fields, keyword) {
  const numbers = [];
  let at = 0;
  for (const [field, min, max] of fields) {
    while (rest[at] === ' ') at++;
    if (at === rest.length) {
      return { reason: `${field} is missing: a ${keyword} line has ${fields.length} numbers (${fields.map(([f]) => f).join(' ')})` };
    }
    const match = /^-?[0-9]+/.exec(rest.slice(at));
    if (!match) {
      const found = rest[at];
      if (found === '\t') return { reason: 'a tab before ' + field + ': fields are separated by spaces' };
      if (found === '+') return { reason: `${field} has a plus sign: write numbers without one` };
      return { reason: `${field} is not a whole number: ${shown(rest.slice(at).split(' ')[0])}` };
    }
    at += match[0].length;
    if (at < rest.length && rest[at] !== ' ') {
      if (rest[at] === '\t') return { reason: 'a tab after ' + field + ': fields are separated by spaces' };
      return { reason: `${field} is not a whole number: ${shown(rest.slice(at - match[0].length).split(' ')[0])}` };
    }
    const value = Number(match[0]);
    if (value < INT32_MIN || value > INT32_MAX || value < min || value > max) {
      return { reason: `${field} ${match[0]} is out of range: ${min} to ${max}` };
    }
    numbers.push(value);
  }
  if (at < rest.length) {
    return /^ +$/.test(rest.slice(at))
      ? { reason: 'a space after the last number: nothing may follow it' }
      : { reason: `more than ${fields.length} numbers: ${shown(rest.slice(at).trim())} follows ${fields.at(-1)[0]}` };
  }
  return { numbers };
}

// Why a line that is no color or item line is refused.
function keyword_reason(line) {
  if (/^\s/.test(line)) return 'a space before the keyword: a line starts with its keyword';
  const word = line.split(/[ \t]/)[0];
  if (word === 'name') return 'a second name line: there is exactly one, the first line';
  if (word === 'color' || word === 'item') {
    return line === word ? `${word} without its numbers` : `a tab after "${word}": one space follows the keyword`;
  }
  const lower = word.toLowerCase();
  if (['name', 'color', 'item'].includes(lower)) return `"${word}" must be written in lower case: ${lower}`;
  return `unknown keyword ${shown(word)}: lines start with name, color or item`;
}

// The first reason the plugin would refuse `text`, as {line (1-based, or 0 for the text as a whole),
// reason}; undefined when it would read it. Lines are cut at LF, and one CR before it is dropped.
export function check_preset_text(text) {
  if (text.length === 0) return { line: 0, reason: 'the text is empty' };
  const lines = text.split('\n');
  let name_line = 0;
  let name = '';
  let items = 0;
  for (const [index, raw] of lines.entries()) {
    const number = index + 1;
    const line = raw.endsWith('\r') ? raw.slice(0, -1) : raw;
    if (line.length === 0) continue;
    if (name_line === 0) {
      if (!line.startsWith('name ')) {
        return { line: number, reason: /^\s*name\b/i.test(line)
          ? 'the name line starts with "name " (lower case, then one space) at the start of the line'
          : 'the first line must be the name line: "name " and the name' };
      }
      name_line = number;
      name = cleaned_name(line.slice(5));
      continue;
    }
    let fields;
    let keyword;
    if (line.startsWith('color ')) [fields, keyword] = [COLOR_FIELDS, 'color'];
    else if (line.startsWith('item ')) [fields, keyword] = [ITEM_FIELDS, 'item'];
    else return { line: number, reason: keyword_reason(line) };
    if (keyword === 'item' && items === ITEMS_MAX) {
      return { line: number, reason: `a ${ITEMS_MAX + 1}th item line: at most ${ITEMS_MAX} are read` };
    }
    const read = read_fields(line.slice(keyword.length + 1), fields, keyword);
    if (read.reason) return { line: number, reason: read.reason };
    if (keyword === 'item') {
      if (read.numbers[2] === 0 && read.numbers[1] === -1) {
        return { line: number, reason: 'PRODUCT 0 clears a slot, so it needs SLOT 0 to 63, not -1' };
      }
      items++;
    }
  }
  if (name_line === 0) return { line: 0, reason: 'there is no name line: the first line is "name " and the name' };
  if (name === '') {
    return { line: name_line, reason: 'the name is empty once control characters and the spaces at its ends are removed' };
  }
  if (items === 0) return { line: 0, reason: 'there is no item line: at least one is needed' };
  return undefined;
}
