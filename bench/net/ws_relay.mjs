// The load figures' other server: a relay in Node.js with the ws package, one
// thread. A client's room is the path it connects to; every message goes to
// every client of its room, the sender too, as the room server sends each key
// to both players (with no codes, log or checks: only the fan-out). Prints
// "listening on 127.0.0.1 port N" like skyhurlers-server; SIGTERM ends it.
// Usage: node ws_relay.mjs [PORT]
import { WebSocketServer } from "ws";

const rooms = new Map();
const server = new WebSocketServer({
    host: "127.0.0.1",
    port: Number(process.argv[2] ?? 0),
    perMessageDeflate: false,
    maxPayload: 4096,
});

server.on("connection", (socket, request) => {
    const path = request.url;
    let members = rooms.get(path);
    if (members === undefined) {
        members = new Set();
        rooms.set(path, members);
    }
    members.add(socket);
    socket.on("message", (data, isBinary) => {
        for (const member of members) {
            member.send(data, { binary: isBinary });
        }
    });
    socket.on("close", () => {
        members.delete(socket);
        if (members.size === 0) {
            rooms.delete(path);
        }
    });
});
server.on("listening", () => {
    console.log(`ws_relay: listening on 127.0.0.1 port ${server.address().port}`);
});
process.on("SIGTERM", () => process.exit(0));
