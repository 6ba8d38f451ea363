// Validates GitHub Actions workflow files with GitHub's own parser (@actions/workflow-parser): the YAML,
// the workflow schema (keys, types, required fields, expressions) and the conversion to a workflow
// template. It cannot run a job, resolve an action or check a runner label.
//   node validate.mjs FILE...   (exit 1 and the errors when any file is invalid)
import { readFileSync } from "node:fs";
import { register } from "node:module";

register("./json_hooks.mjs", import.meta.url);
const { convertWorkflowTemplate, NoOperationTraceWriter, parseWorkflow } = await import("@actions/workflow-parser");

let failed = false;
for (const path of process.argv.slice(2)) {
  const result = parseWorkflow({ name: path, content: readFileSync(path, "utf8") }, new NoOperationTraceWriter());
  const errors = result.context.errors.getErrors().map((error) => error.message);
  if (result.value === undefined && errors.length === 0) errors.push("not a workflow");
  if (errors.length === 0) {
    const template = await convertWorkflowTemplate(result.context, result.value);
    for (const error of template.errors ?? []) errors.push(error.Message);
    if ((template.jobs ?? []).length === 0) errors.push("no jobs");
  }
  if (errors.length > 0) {
    failed = true;
    console.error(`${path}: invalid workflow`);
    for (const message of errors) console.error(`  ${message}`);
  } else {
    console.log(`${path}: valid`);
  }
}
process.exit(failed ? 1 : 0);
