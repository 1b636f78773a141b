// A link on 127.0.0.1 in front of a server that passes every byte as it is
// and notes each HTTP request and its answer: the method, the address, the
// If-None-Match it carried, the status and the bytes of the answer's body.
// A connection upgraded to a WebSocket is passed on unread from then on.
import { connect, createServer } from 'node:net';

const HEAD_CAP = 65536;

// The heads of a stream of HTTP/1.1 messages, each body skipped by its length.
class Heads {
  constructor(onHead) {
    this.onHead = onHead;
    this.pending = Buffer.alloc(0);
    this.bodyLeft = 0;
    this.done = false; // upgraded, or not HTTP: nothing more is read
  }

  feed(chunk) {
    let bytes = Buffer.concat([this.pending, chunk]);
    while (!this.done && bytes.length > 0) {
      if (this.bodyLeft > 0) {
        const skipped = Math.min(this.bodyLeft, bytes.length);
        this.bodyLeft -= skipped;
        bytes = bytes.subarray(skipped);
        continue;
      }
      const end = bytes.indexOf('\r\n\r\n');
      if (end < 0) {
        this.done = bytes.length > HEAD_CAP;
        break;
      }
      const [first, ...lines] = bytes.subarray(0, end).toString('latin1').split('\r\n');
      const fields = {};
      for (const line of lines) {
        const colon = line.indexOf(':');
        fields[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
      }
      bytes = bytes.subarray(end + 4);
      const { bodyLength, upgraded } = this.onHead(first, fields);
      this.bodyLeft = bodyLength;
      this.done = upgraded;
    }
    this.pending = this.done ? Buffer.alloc(0) : Buffer.from(bytes);
  }
}

export async function recordingLink(targetPort) {
  const link = { requests: [] };
  const open = new Set();
  const server = createServer((client) => {
    const upstream = connect(targetPort, '127.0.0.1');
    open.add(client);
    open.add(upstream);
    const waiting = []; // requests sent on this connection and not answered yet
    const requests = new Heads((first, fields) => {
      const [method, address] = first.split(' ');
      const noted = { method, address, ifNoneMatch: fields['if-none-match'] ?? null, status: 0, bodyBytes: 0 };
      waiting.push(noted);
      link.requests.push(noted);
      return { bodyLength: Number(fields['content-length'] ?? 0), upgraded: /upgrade/i.test(fields.connection ?? '') };
    });
    const answers = new Heads((first, fields) => {
      const noted = waiting.shift() ?? { method: '?' };
      noted.status = Number(first.split(' ')[1]);
      const bodyless = noted.method === 'HEAD' || noted.status === 304 || noted.status === 101;
      noted.bodyBytes = bodyless ? 0 : Number(fields['content-length'] ?? 0);
      return { bodyLength: noted.bodyBytes, upgraded: noted.status === 101 };
    });
    client.on('data', (chunk) => {
      requests.feed(chunk);
      upstream.write(chunk);
    });
    upstream.on('data', (chunk) => {
      answers.feed(chunk);
      client.write(chunk);
    });
    client.on('end', () => upstream.end());
    upstream.on('end', () => client.end());
    client.on('error', () => upstream.destroy());
    upstream.on('error', () => client.destroy());
    client.on('close', () => open.delete(client));
    upstream.on('close', () => open.delete(upstream));
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  link.port = server.address().port;
  link.url = `http://127.0.0.1:${link.port}/`;
  link.close = () =>
    new Promise((done) => {
      for (const socket of open) {
        socket.destroy();
      }
      server.close(done);
    });
  return link;
}
