// Validates GitHub Actions workflow files with GitHub's own parser (@actions/workflow-parser): the YAML,
// the workflow schema (keys, types, required fields, expressions) and the conversion to a workflow
// template. It cannot run a job, resolve an action or check a runner label.
//   node validate.mjs FILE... [--broken FILE...]
// Exit 0 when every FILE is valid and every file after --broken is refused; else 1, with the errors.
import { readFileSync } from "node:fs";
import { register } from "node:module";

register("./json_hooks.mjs", import.meta.url);
const { convertWorkflowTemplate, NoOperationTraceWriter, parseWorkflow } = await import("@actions/workflow-parser");

async function workflow_errors(path) {
  const result = parseWorkflow({ name: path, content: readFileSync(path, "utf8") }, new NoOperationTraceWriter());
  const errors = result.context.errors.getErrors().map((error) => error.message);
  if (result.value === undefined && errors.length === 0) errors.push("not a workflow");
  if (errors.length === 0) {
    const template = await convertWorkflowTemplate(result.context, result.value);
    for (const error of template.errors ?? []) errors.push(error.Message);
    if ((template.jobs ?? []).length === 0) errors.push("no jobs");
  }
  return errors;
}

const arguments_ = process.argv.slice(2);
const split = arguments_.includes("--broken") ? arguments_.indexOf("--broken") : arguments_.length;
let failed = false;
for (const [index, path] of arguments_.entries()) {
  if (index === split) continue;
  const broken = index > split;
  const errors = await workflow_errors(path);
  if (!broken && errors.length > 0) {
    failed = true;
    console.error(`FAIL ${path}: invalid workflow`);
    for (const message of errors) console.error(`  ${message}`);
  } else if (broken && errors.length === 0) {
    failed = true;
    console.error(`FAIL ${path}: a broken copy, accepted`);
  } else {
    console.log(broken ? `ok   ${path}: refused: ${errors[0].split("\n")[0]}` : `ok   ${path}: valid`);
  }
}
process.exit(failed ? 1 : 0);
