// docs/openapi.yaml as validators: the JSON Schema of each documented answer, compiled with Ajv
// (JSON Schema 2020-12, as OpenAPI 3.1 uses).
import fs from 'node:fs';
import Ajv2020 from 'ajv/dist/2020.js';
import YAML from 'yaml';
import { openapi_file } from './paths.mjs';

const BASE = 'openapi.json';

export function load_openapi() {
  const spec = YAML.parse(fs.readFileSync(openapi_file, 'utf8'));
  const ajv = new Ajv2020({ strict: true, allErrors: true });
  ajv.addFormat('int32', { type: 'number', validate: (n) => Number.isInteger(n) && n >= -(2 ** 31) && n < 2 ** 31 });
  // The whole document is one schema resource so that "#/components/..." references resolve; only
  // its `components` and `paths` are reached, through JSON pointers.
  ajv.addKeyword('components');
  ajv.addKeyword('paths');
  ajv.addSchema({ $id: BASE, components: spec.components, paths: spec.paths });

  const pointer = (...parts) => parts.map((part) => String(part).replaceAll('~', '~0').replaceAll('/', '~1')).join('/');
  const compiled = (ref) => {
    const validate = ajv.getSchema(ref);
    if (!validate) throw new Error(`docs/openapi.yaml has no schema at ${ref}`);
    return validate;
  };

  return {
    spec,
    // The validator of the body that `method path` documents for `status`, following a response $ref.
    response_validator(method, path, status) {
      const operation = spec.paths[path]?.[method.toLowerCase()];
      const response = operation?.responses?.[String(status)];
      if (!response) throw new Error(`docs/openapi.yaml documents no ${status} for ${method} ${path}`);
      if (response.$ref) {
        const name = response.$ref.split('/').pop();
        return compiled(`${BASE}#/${pointer('components', 'responses', name, 'content', 'application/json', 'schema')}`);
      }
      return compiled(`${BASE}#/${pointer('paths', path, method.toLowerCase(), 'responses', String(status),
                                          'content', 'application/json', 'schema')}`);
    },
    // The headers that `method path` documents for `status`, $refs followed, by lower-case name:
    // {name: {required, schema}}.
    documented_headers(method, path, status) {
      let response = spec.paths[path]?.[method.toLowerCase()]?.responses?.[String(status)];
      if (!response) throw new Error(`docs/openapi.yaml documents no ${status} for ${method} ${path}`);
      if (response.$ref) response = spec.components.responses[response.$ref.split('/').pop()];
      return Object.fromEntries(Object.entries(response.headers ?? {}).map(([name, header]) => {
        const resolved = header.$ref ? spec.components.headers[header.$ref.split('/').pop()] : header;
        return [name.toLowerCase(), { required: resolved.required === true, schema: resolved.schema }];
      }));
    },
    schema_validator(name) {
      return compiled(`${BASE}#/${pointer('components', 'schemas', name)}`);
    },
  };
}

// "instance/path must ..." lines for an assertion message.
export function describe_errors(validate) {
  return (validate.errors ?? []).map((error) => `${error.instancePath || '(root)'} ${error.message}`).join('\n');
}
