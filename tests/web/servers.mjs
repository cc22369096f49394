// The two servers the phone test plays against, both on loopback: the browser build's files, and
// an IP-geolocation service that answers one country as the desktop's offline responder does.

import { createServer } from 'node:http';
import { createReadStream, realpathSync, statSync } from 'node:fs';
import { extname, join, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8',
  '.ico': 'image/x-icon',
};

function listen(server, host, port) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      resolve(server.address().port);
    });
  });
}

/**
 * Serves the files under `root` for GET and HEAD. A path is decoded once and must stay inside
 * the folder, also after symlinks are followed; anything else is 404, so the address cannot
 * reach other files of the machine.
 */
export async function startStaticServer(root, { host = '127.0.0.1', port = 0 } = {}) {
  const base = realpathSync(root);
  const server = createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let file;
    try {
      const path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
      if (path.includes('\0')) throw new Error('NUL in path');
      file = realpathSync(join(base, path.endsWith('/') ? `${path}index.html` : path));
      if (file !== base && !file.startsWith(base + sep)) throw new Error('outside the folder');
      if (!statSync(file).isFile()) throw new Error('not a file');
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
      return;
    }
    res.writeHead(200, {
      'Content-Type': TYPES[extname(file).toLowerCase()] ?? 'application/octet-stream',
      // A rebuilt page must never be served from a stale cache.
      'Cache-Control': 'no-store',
    });
    if (req.method === 'HEAD') res.end();
    else createReadStream(file).pipe(res);
  });
  const bound = await listen(server, host, port);
  return { server, port: bound, url: `http://${host.includes(':') ? `[${host}]` : host}:${bound}/`, close: () => closeServer(server) };
}

/** The offline responder's answer: every value a string followed by a comma, as the detector reads it. */
export function geoAnswer(countryCode, longitude, latitude) {
  return `{"countryCode":"${countryCode}","longitude":"${longitude}","latitude":"${latitude}","query":"127.0.0.1"}`;
}

/**
 * An IP-geolocation service answering every GET with `answer`. Only `allowOrigin` may read it
 * from a page (CORS); the desktop's client sends no origin and is answered too. `requests`
 * counts the GETs, so a test can tell whether a start asked at all. While `hold()` is in force
 * answers wait (the game shows its locating screen meanwhile) until `release()`.
 */
export async function startGeoServer(answer, { allowOrigin, host = '127.0.0.1', port = 0 } = {}) {
  const state = { requests: 0, origins: [], waiting: 0 };
  let gate = null;
  const hold = () => {
    if (gate) return;
    let open;
    gate = new Promise((r) => { open = r; });
    gate.open = open;
  };
  const release = () => {
    if (!gate) return;
    gate.open();
    gate = null;
  };
  const server = createServer((req, res) => {
    const origin = req.headers.origin;
    const headers = { 'Content-Type': 'application/json', 'Cache-Control': 'no-store', Vary: 'Origin' };
    if (origin !== undefined) {
      state.origins.push(origin);
      if (origin === allowOrigin) headers['Access-Control-Allow-Origin'] = origin;
    }
    if (req.method === 'OPTIONS') {
      if (headers['Access-Control-Allow-Origin']) {
        headers['Access-Control-Allow-Methods'] = 'GET';
        headers['Access-Control-Allow-Headers'] = req.headers['access-control-request-headers'] ?? '';
      }
      res.writeHead(204, headers).end();
      return;
    }
    if (req.method !== 'GET') {
      res.writeHead(405, { Allow: 'GET, OPTIONS' }).end();
      return;
    }
    state.requests += 1;
    const send = () => res.writeHead(200, headers).end(answer);
    if (!gate) {
      send();
      return;
    }
    state.waiting += 1;
    gate.then(() => {
      state.waiting -= 1;
      send();
    });
  });
  const bound = await listen(server, host, port);
  return {
    server, port: bound, url: `http://${host}:${bound}/json`, state, hold, release,
    close: () => {
      release();
      return closeServer(server);
    },
  };
}

function closeServer(server) {
  return new Promise((resolve) => {
    server.closeAllConnections?.();
    server.close(() => resolve());
  });
}
