// Self-signed certificates for the https page servers that stand in for a public site.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

// A certificate for `host_name`, in a new temporary folder. Resolves to {cert, key, folder}; the
// caller removes the folder.
export async function make_certificate(host_name) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'liverydock-cert-'));
  const cert = path.join(folder, 'cert.pem');
  const key = path.join(folder, 'key.pem');
  try {
    await run('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert,
                          '-days', '2', '-subj', `/CN=${host_name}`, '-addext', `subjectAltName=DNS:${host_name}`],
              { timeout: 60000 });
  } catch (error) {
    fs.rmSync(folder, { recursive: true, force: true });
    throw error;
  }
  return { cert, key, folder };
}
