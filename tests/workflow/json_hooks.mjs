// Module hooks for validate.mjs: the parser imports its schema files as `import X from "./x.json"`
// (written for bundlers), which Node refuses without an import attribute; here a JSON file loads as a
// module whose default export is its content.
import { readFile } from "node:fs/promises";

export async function load(url, context, next) {
  if (!url.startsWith("file:") || !url.endsWith(".json")) return next(url, context);
  const text = await readFile(new URL(url), "utf8");
  return { format: "module", source: `export default ${text};`, shortCircuit: true };
}
